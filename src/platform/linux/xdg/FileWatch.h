#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

namespace cv {

// Tells when the file at a path may have changed: written in place, replaced by a rename, created or
// removed. A replace gives the path a new inode, which QFileSystemWatcher stops following, so the path is
// added again on every event; the folder is watched too, for a file that is not there yet. Main thread.
class FileWatch : public QObject {
    Q_OBJECT

public:
    explicit FileWatch(const QString& path, QObject* parent = nullptr);

Q_SIGNALS:
    // Something happened to the file or its folder: compare what is there with what was seen before.
    void changed();

private:
    void follow();

    QString path_;
    QFileSystemWatcher watcher_;
};

}  // namespace cv

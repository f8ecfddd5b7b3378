#pragma once

#include "platform/linux/xdg/PreferenceFile.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace cv {

class PreferenceLock;

// Replaces the preference file on a thread of its own, one write at a time, so that a slow disk delays no
// change on the main thread: the lock taken for the write is held until the new file is in place, then let
// go, and the outcome is signalled on the saver's thread.
class PreferenceSaver : public QObject {
    Q_OBJECT

public:
    using Write = std::function<PreferenceFileWrite(const QString& path, const QByteArray& bytes)>;

    explicit PreferenceSaver(Write write = writePreferenceFile);
    // Waits for the write under way.
    ~PreferenceSaver() override;

    // Starts writing `bytes` to `path` under `lock`, which must be held. Not while busy().
    void start(std::unique_ptr<PreferenceLock> lock, const QString& path, const QByteArray& bytes);
    bool busy() const { return busy_; }
    // Waits for the write under way and signals its outcome before returning: for an owner about to end.
    void finish();

Q_SIGNALS:
    void written(const cv::PreferenceFileWrite& outcome);

private:
    void deliver(const PreferenceFileWrite& outcome);

    Write write_;
    bool busy_ = false;
    QThreadPool thread_;
};

}  // namespace cv

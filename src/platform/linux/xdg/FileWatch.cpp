#include "platform/linux/xdg/FileWatch.h"

#include <QFileInfo>

namespace cv {

FileWatch::FileWatch(const QString& path, QObject* parent) : QObject(parent), path_(path) {
    follow();
    const auto onEvent = [this] {
        follow();
        Q_EMIT changed();
    };
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, onEvent);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, onEvent);
}

void FileWatch::follow() {
    const QFileInfo file(path_);
    const QString folder = file.absolutePath();
    // The folder's parent, for a folder that is not there yet.
    for (const QString& candidate : {path_, folder, QFileInfo(folder).absolutePath()}) {
        if (!watcher_.files().contains(candidate) && !watcher_.directories().contains(candidate) &&
            QFileInfo::exists(candidate)) {
            watcher_.addPath(candidate);
        }
    }
}

}  // namespace cv

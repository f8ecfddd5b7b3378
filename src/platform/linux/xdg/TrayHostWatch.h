#pragma once

#include "platform/linux/xdg/TrayHost.h"

#include <QDBusServiceWatcher>
#include <QObject>

namespace cv {

// Follows the desktop's tray host while the program runs: when the watcher comes, goes or its host registers
// or leaves, the host is asked again in the background and `changed` reports the answer on the main thread.
// Setting up the watch waits on nobody. Main thread.
class TrayHostWatch : public QObject {
    Q_OBJECT
public:
    explicit TrayHostWatch(QObject* parent = nullptr);

Q_SIGNALS:
    void changed(cv::TrayHost host);

private Q_SLOTS:
    void askAgain();

private:
    void answered(TrayHost host);

    QDBusServiceWatcher watcher_;
    bool asking_ = false;
    bool askAgainAfter_ = false;  // something changed while a probe was under way
};

}  // namespace cv

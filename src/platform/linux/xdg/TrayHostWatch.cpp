#include "platform/linux/xdg/TrayHostWatch.h"

#include "util/Threads.h"

#include <QDBusConnection>
#include <QPointer>

namespace cv {

TrayHostWatch::TrayHostWatch(QObject* parent)
    : QObject(parent)
    , watcher_(QString(trayWatcherService), QDBusConnection::sessionBus(),
               QDBusServiceWatcher::WatchForOwnerChange) {
    connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, &TrayHostWatch::askAgain);
    // Matched by path and interface with no sender: naming the sender would have Qt look its owner up, a
    // blocking call.
    QDBusConnection session = QDBusConnection::sessionBus();
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
        session.connect(QString(), QString(trayWatcherPath), QString(trayWatcherService),
                        QString::fromLatin1(signal), this, SLOT(askAgain()));
    }
}

void TrayHostWatch::askAgain() {
    if (asking_) {
        askAgainAfter_ = true;
        return;
    }
    asking_ = true;
    QPointer<TrayHostWatch> self(this);
    runInBackground([self] {
        const TrayHost host = probeTrayHost();
        runOnMainThread(self, [self, host] { self->answered(host); });
    });
}

void TrayHostWatch::answered(TrayHost host) {
    asking_ = false;
    if (askAgainAfter_) {
        askAgainAfter_ = false;
        askAgain();
        return;
    }
    Q_EMIT changed(host);
}

}  // namespace cv

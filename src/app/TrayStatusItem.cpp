#include "app/TrayStatusItem.h"

#include "util/Logging.h"

namespace cv {

TrayStatusItem::TrayStatusItem(bool statusNotifierHost, QObject* parent)
    : StatusItem(parent), statusNotifier_(statusNotifierHost), hostRegistered_(statusNotifierHost) {
    connect(&tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) {
            Q_EMIT clicked();
        }
    });
}

bool TrayStatusItem::isAvailable() const {
    // Qt's own check of a StatusNotifier host waits on the bus: only the XEmbed one is asked.
    return statusNotifier_ ? hostRegistered_ : QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayStatusItem::setVisible(bool visible) {
    tray_.setVisible(visible);
}

void TrayStatusItem::setIcon(const QIcon& icon, const QString& description) {
    tray_.setIcon(icon);
    tray_.setToolTip(description);
}

void TrayStatusItem::setStatusNotifierHostRegistered(bool registered) {
    if (!statusNotifier_) {
        if (registered) {
            qCInfo(lcApp, "the desktop now shows tray items: start Cindervault again to show its icon there");
        }
        return;
    }
    if (registered == hostRegistered_) {
        return;
    }
    hostRegistered_ = registered;
    Q_EMIT availabilityChanged();
}

}  // namespace cv

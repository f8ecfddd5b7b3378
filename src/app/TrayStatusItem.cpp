#include "app/TrayStatusItem.h"

namespace cv {

TrayStatusItem::TrayStatusItem(QObject* parent)
    : StatusItem(parent), available_(QSystemTrayIcon::isSystemTrayAvailable()) {}

void TrayStatusItem::setVisible(bool visible) {
    tray_.setVisible(visible);
}

void TrayStatusItem::setIcon(const QIcon& icon, const QString& description) {
    tray_.setIcon(icon);
    tray_.setToolTip(description);
}

}  // namespace cv

#pragma once

#include "app/StatusItem.h"

#include <QSystemTrayIcon>

namespace cv {

// The status item as a tray icon: a StatusNotifierItem where the desktop runs a host for them (KDE, XFCE,
// GNOME with its AppIndicator extension), an XEmbed icon otherwise. Qt picks the kind once per process, by
// whether a host was registered when the first icon was made; `statusNotifierHost` says which it found.
class TrayStatusItem : public StatusItem {
    Q_OBJECT
public:
    explicit TrayStatusItem(bool statusNotifierHost, QObject* parent = nullptr);

    // A StatusNotifierItem is shown while a host is registered (as last reported); an XEmbed icon while the
    // X display has a tray, asked of the X server each time.
    bool isAvailable() const override;
    void setVisible(bool visible) override;
    bool isVisible() const override { return tray_.isVisible(); }
    void setMenu(QMenu* menu) override { tray_.setContextMenu(menu); }
    void setIcon(const QIcon& icon, const QString& description) override;

    // Whether the desktop's StatusNotifier host is there now; followed only by a StatusNotifierItem.
    void setStatusNotifierHostRegistered(bool registered);

private:
    QSystemTrayIcon tray_;
    const bool statusNotifier_;
    bool hostRegistered_;
};

}  // namespace cv

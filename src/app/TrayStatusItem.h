#pragma once

#include "app/StatusItem.h"

#include <QSystemTrayIcon>

namespace cv {

// The status item as a tray icon: a StatusNotifierItem where the desktop runs a watcher for them (KDE,
// XFCE, GNOME with its AppIndicator extension), an XEmbed icon where it has such a tray.
class TrayStatusItem : public StatusItem {
    Q_OBJECT
public:
    explicit TrayStatusItem(QObject* parent = nullptr);

    // Asked once, when made (Qt's own check may wait on the tray host).
    bool isAvailable() const override { return available_; }
    void setVisible(bool visible) override;
    bool isVisible() const override { return tray_.isVisible(); }
    void setMenu(QMenu* menu) override { tray_.setContextMenu(menu); }
    void setIcon(const QIcon& icon, const QString& description) override;

private:
    QSystemTrayIcon tray_;
    bool available_;
};

}  // namespace cv

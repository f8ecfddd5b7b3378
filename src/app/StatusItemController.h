#pragma once

#include "app/StatusItem.h"
#include "app/UpdateServices.h"
#include "hotkey/HotkeyService.h"
#include "hotkey/PanelActivation.h"
#include "settings/Preferences.h"
#include "settings/SettingsNotifications.h"
#include "telemetry/AnalyticsService.h"

#include <QMenu>
#include <QObject>

#include <memory>
#include <optional>

namespace cv {

// The program's tray item and its menu: the item shown unless the preferences hide it; the menu rebuilt from
// what it shows (what keeps the panel from opening, secure input, an update found) whenever that changes; an
// update found by the automatic check offered there and its download started. What the other items and a
// click on the icon do is the shell's: they are asked for through the signals. Main thread.
class StatusItemController : public QObject {
    Q_OBJECT
public:
    struct Services {
        Preferences& preferences;              // hideMenuBarIcon
        HotkeyService& hotkey;                 // secure input and the mode, for the Secure Input item
        PanelActivation& activation;           // what keeps the panel from opening
        AnalyticsService& analytics;           // update_install_started
        SettingsNotifications& notifications;  // menuBarIconVisibilityChanged
        UpdateServices* updates = nullptr;     // none: the program offers no updates
    };

    explicit StatusItemController(Services services, QObject* parent = nullptr);
    ~StatusItemController() override;

    // The item, before start(); none: no status item at all.
    void setItem(StatusItem* item) { item_ = item; }

    // The launch's steps, in this order: the item with its icon and menu, shown as the preferences say, and
    // following the preference and the desktop's tray; then (once the gesture's watch started) the menu
    // following how the panel opens, rebuilt now; then the updates the automatic check finds offered.
    void start();
    void followActivation();
    void followUpdates();

    // Sends update_install_started, then downloads and installs the update offered; without one, nothing.
    void openUpdateDownload();

    QMenu* menu() const { return menu_.get(); }
    // The update offered in the menu, once one was found; a later one replaces it.
    const std::optional<UpdateCheckResult>& pendingUpdate() const { return pendingUpdate_; }
    // Whether the desktop has a tray to show the item in.
    bool isAvailable() const { return item_ && item_->isAvailable(); }
    // Whether the user can reach the program through the item (shown, and the desktop has a tray).
    bool isReachable() const;

Q_SIGNALS:
    // The desktop's tray came or went (`isAvailable` answers otherwise).
    void availabilityChanged();
    // "Search Menus…", or a click on the icon.
    void searchRequested();
    void accessibilitySettingsRequested();
    void settingsRequested();
    void aboutRequested();
    void quitRequested();
    // The menu is about to open.
    void menuAboutToOpen();

private:
    void sayWhetherTrayShown() const;
    void buildMenu();
    void showAsPreferred();
    void showIcon();

    Services services_;
    StatusItem* item_ = nullptr;
    std::unique_ptr<QMenu> menu_;
    std::optional<UpdateCheckResult> pendingUpdate_;
};

}  // namespace cv

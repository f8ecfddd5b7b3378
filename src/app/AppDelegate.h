#pragma once

#include "app/OnboardingWindow.h"
#include "app/StatusItem.h"
#include "app/StatusItemController.h"
#include "app/UpdateServices.h"
#include "hotkey/HotkeyService.h"
#include "hotkey/PanelActivation.h"
#include "menu/AccessibilityService.h"
#include "menu/LastActiveApplication.h"
#include "menu/MenuItemRunner.h"
#include "platform/WindowSystem.h"
#include "search/UsageTracker.h"
#include "settings/Preferences.h"
#include "settings/SettingsNotifications.h"
#include "telemetry/AnalyticsService.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace cv {

class SearchPanelController;

// The resident program's shell: runs the launch, wires the activation gesture to the search panel, remembers
// the last other application in front, opens the onboarding, settings and About windows, and applies the
// settings' hotkey and opt-in changes. The tray item and its menu are its StatusItemController's. Main
// thread.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // Delay of the automatic update check after the launch.
    static constexpr std::chrono::milliseconds automaticUpdateCheckDelay{2000};

    struct Services {
        Preferences& preferences;
        Accessibility& accessibility;
        Workspace& workspace;
        WindowSystem& windowSystem;
        Clock& clock;
        AccessibilityService& accessibilityService;
        HotkeyService& hotkeyService;
        AnalyticsService& analytics;
        UsageTracker& usage;
        MenuItemRunner& runner;
        SettingsNotifications& notifications;  // the changes the user makes in the settings
        RunningApplication self;               // this program, as the workspace names it
        StatusItem* statusItem = nullptr;      // none: no status item at all
        UpdateServices* updates = nullptr;  // none: the program neither checks for updates nor installs them
        // How the panel opens in this session; none: an X11 session's gesture, and no desktop shortcut.
        PanelActivation* activation = nullptr;
    };

    // The windows the shell opens on request; each call makes a new one.
    struct WindowFactories {
        std::function<QWidget*()> settings;
        std::function<QWidget*()> about;
    };

    explicit AppDelegate(Services services, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The launch sequence, in its order.
    void applicationDidFinishLaunching();
    void applicationWillTerminate();

    void setWindowFactories(WindowFactories factories) { windowFactories_ = std::move(factories); }
    // The status item, when it is known only after construction; before the launch.
    void setStatusItem(StatusItem* item) { statusItem_.setItem(item); }

    void toggleSearchPanel();
    void updateLastActiveApp();
    // The status menu's actions.
    void openSettings();
    void openAbout();
    void openAccessibilitySettings();
    void quitApp();
    // The program was started again while running.
    void applicationShouldHandleReopen();

    // The tray item and its menu.
    StatusItemController& statusItem() { return statusItem_; }
    QWidget* settingsWindow() const { return settingsWindow_; }
    QWidget* aboutWindow() const { return aboutWindow_; }

    const std::optional<RunningApplication>& lastActiveApp() const { return lastActive_.application(); }
    SearchPanelController* searchPanelController() const { return searchPanelController_.get(); }
    OnboardingWindow* onboardingWindow() const { return onboardingWindow_; }
    int onboardingWindowsOpened() const { return onboardingWindowsOpened_; }

private:
    void present(QPointer<QWidget>& window, const std::function<QWidget*()>& make);
    void setupHotkey();
    void setupWorkspaceObserver();
    void scheduleAutomaticUpdateCheck();
    void checkFirstLaunch();
    void openSearchPanel();
    void showOnboarding();
    void hotkeyModeChanged();
    void customShortcutChanged();
    void reportHotkeyChange();
    void analyticsOptInChanged(bool enabled);

    Services services_;
    std::unique_ptr<PanelActivation> ownActivation_;
    PanelActivation& activation_;
    LastActiveApplication lastActive_;
    StatusItemController statusItem_;
    std::unique_ptr<SearchPanelController> searchPanelController_;
    QPointer<OnboardingWindow> onboardingWindow_;
    WindowFactories windowFactories_;
    QPointer<QWidget> settingsWindow_;
    QPointer<QWidget> aboutWindow_;
    int onboardingWindowsOpened_ = 0;
};

}  // namespace cv

#pragma once

#include "app/OnboardingWindow.h"
#include "app/StatusItem.h"
#include "hotkey/HotkeyService.h"
#include "hotkey/PanelActivation.h"
#include "menu/AccessibilityService.h"
#include "menu/LastActiveApplication.h"
#include "menu/MenuItemRunner.h"
#include "platform/WindowSystem.h"
#include "search/UsageTracker.h"
#include "settings/NotificationCenter.h"
#include "settings/Preferences.h"
#include "telemetry/AnalyticsService.h"
#include "update/SelfUpdater.h"
#include "update/UpdateCheckService.h"

#include <QMenu>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace cv {

class SearchPanelController;

// The resident program's shell: wires the activation gesture to the search panel, remembers the last other
// application in front, opens the onboarding window when it is needed, and follows the settings' mode and
// opt-in notifications. Main thread.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // Finding and installing updates; the caller keeps them for the delegate's lifetime.
    struct UpdateServices {
        UpdateCheckService& check;
        SelfUpdater& updater;
        QString currentVersion;  // as the update events report it
    };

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
        NotificationCenter& notifications;
        RunningApplication self;            // this program, as the workspace names it
        StatusItem* statusItem = nullptr;   // none: no status item at all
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
    void setStatusItem(StatusItem* item) { services_.statusItem = item; }

    void toggleSearchPanel();
    void updateLastActiveApp();
    // The status menu's actions.
    void openSettings();
    void openAbout();
    void openAccessibilitySettings();
    void openUpdateDownload();
    void quitApp();
    // The program was started again while running.
    void applicationShouldHandleReopen();

    QMenu* statusMenu() const { return statusMenu_.get(); }
    // The update offered in the status menu, once one was found.
    const std::optional<UpdateCheckResult>& pendingUpdate() const { return pendingUpdate_; }
    QWidget* settingsWindow() const { return settingsWindow_; }
    QWidget* aboutWindow() const { return aboutWindow_; }
    // Whether the user can reach the program through its status item (shown, and the desktop has a tray).
    bool statusItemReachable() const;
    // Whether the desktop has a tray to show the status item in.
    bool statusItemAvailable() const { return services_.statusItem && services_.statusItem->isAvailable(); }

    const std::optional<RunningApplication>& lastActiveApp() const { return lastActive_.application(); }
    SearchPanelController* searchPanelController() const { return searchPanelController_.get(); }
    OnboardingWindow* onboardingWindow() const { return onboardingWindow_; }
    int onboardingWindowsOpened() const { return onboardingWindowsOpened_; }

Q_SIGNALS:
    // The desktop's tray came or went (`statusItemAvailable` answers otherwise).
    void statusItemAvailabilityChanged();

private:
    void setupStatusItem();
    void sayWhetherTrayShown() const;
    void buildStatusMenu();
    void menuWillOpen();
    void showStatusItemAsPreferred();
    void showStatusIcon();
    void present(QPointer<QWidget>& window, const std::function<QWidget*()>& make);
    void setupHotkey();
    void setupWorkspaceObserver();
    void setupUpdateObserver();
    void scheduleAutomaticUpdateCheck();
    void checkFirstLaunch();
    void openSearchPanel();
    void showOnboarding();
    void hotkeyModeChanged();
    void analyticsOptInChanged(const QVariantMap& userInfo);

    Services services_;
    std::unique_ptr<PanelActivation> ownActivation_;
    PanelActivation& activation_;
    LastActiveApplication lastActive_;
    std::unique_ptr<SearchPanelController> searchPanelController_;
    QPointer<OnboardingWindow> onboardingWindow_;
    std::unique_ptr<QMenu> statusMenu_;
    std::optional<UpdateCheckResult> pendingUpdate_;
    WindowFactories windowFactories_;
    QPointer<QWidget> settingsWindow_;
    QPointer<QWidget> aboutWindow_;
    int onboardingWindowsOpened_ = 0;
};

}  // namespace cv

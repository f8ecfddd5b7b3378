#pragma once

#include "app/OnboardingWindow.h"
#include "hotkey/HotkeyService.h"
#include "menu/AccessibilityService.h"
#include "menu/LastActiveApplication.h"
#include "menu/MenuItemRunner.h"
#include "platform/WindowSystem.h"
#include "search/UsageTracker.h"
#include "settings/NotificationCenter.h"
#include "settings/Preferences.h"
#include "telemetry/AnalyticsService.h"

#include <QObject>
#include <QPointer>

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
        RunningApplication self;  // this program, as the workspace names it
    };

    explicit AppDelegate(Services services, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The launch sequence, in its order.
    void applicationDidFinishLaunching();
    void applicationWillTerminate();

    void toggleSearchPanel();
    void updateLastActiveApp();

    const std::optional<RunningApplication>& lastActiveApp() const { return lastActive_.application(); }
    SearchPanelController* searchPanelController() const { return searchPanelController_.get(); }
    OnboardingWindow* onboardingWindow() const { return onboardingWindow_; }
    int onboardingWindowsOpened() const { return onboardingWindowsOpened_; }

private:
    void setupHotkey();
    void setupWorkspaceObserver();
    void checkFirstLaunch();
    void showOnboarding();
    void hotkeyModeChanged();
    void analyticsOptInChanged(const QVariantMap& userInfo);

    Services services_;
    LastActiveApplication lastActive_;
    std::unique_ptr<SearchPanelController> searchPanelController_;
    QPointer<OnboardingWindow> onboardingWindow_;
    int onboardingWindowsOpened_ = 0;
};

}  // namespace cv

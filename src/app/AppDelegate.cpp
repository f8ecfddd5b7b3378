#include "app/AppDelegate.h"

#include "app/FirstLaunch.h"
#include "hotkey/CustomShortcut.h"
#include "hotkey/HotkeyMode.h"
#include "menu/MenuRead.h"
#include "panel/SearchPanel.h"
#include "panel/SearchPanelController.h"
#include "settings/Notifications.h"
#include "settings/PreferenceKeys.h"
#include "telemetry/UsageEvents.h"
#include "util/Logging.h"

namespace cv {

AppDelegate::AppDelegate(Services services, QObject* parent)
    : QObject(parent), services_(services), lastActive_(services.self) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
    services_.analytics.start();  // only when the user opted in
    // The status item and its menu come here.
    setupHotkey();
    setupWorkspaceObserver();
    // The update-available observer comes here.
    checkFirstLaunch();
    // The automatic update check, 2 s from now, comes here.
}

void AppDelegate::applicationWillTerminate() {
    services_.analytics.stop();
}

void AppDelegate::setupHotkey() {
    HotkeyService& hotkey = services_.hotkeyService;
    hotkey.onActivate = [self = QPointer<AppDelegate>(this)] {
        if (self) {
            self->toggleSearchPanel();
        }
    };
    hotkey.startMonitoring();
    services_.notifications.addObserver(Notifications::hotkeyModeChanged, this,
                                        [this](const QVariantMap&) { hotkeyModeChanged(); });
    services_.notifications.addObserver(
        Notifications::analyticsOptInChanged, this,
        [this](const QVariantMap& userInfo) { analyticsOptInChanged(userInfo); });
}

void AppDelegate::setupWorkspaceObserver() {
    lastActive_.observe(services_.workspace);
}

void AppDelegate::updateLastActiveApp() {
    lastActive_.update(services_.workspace);
}

void AppDelegate::checkFirstLaunch() {
    FirstLaunch::check(services_.preferences, services_.accessibility.isProcessTrusted(),
                       [this] { showOnboarding(); });
}

void AppDelegate::showOnboarding() {
    // Each call opens another window; the field names the newest.
    auto* window = new OnboardingWindow(services_.accessibility, services_.clock);
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &OnboardingWindow::completed, this, [this] {
        if (onboardingWindow_) {
            onboardingWindow_->close();
        }
        onboardingWindow_ = nullptr;
    });
    onboardingWindow_ = window;
    ++onboardingWindowsOpened_;
    window->present();
}

void AppDelegate::toggleSearchPanel() {
    qCDebug(
        lcPanel, "gesture at %lld ms",
        qint64(std::chrono::duration_cast<std::chrono::milliseconds>(services_.clock.steadyNow()).count()));
    if (searchPanelController_ && searchPanelController_->panel() &&
        searchPanelController_->panel()->isVisible()) {
        searchPanelController_->dismiss();
        return;
    }
    if (!services_.accessibility.isProcessTrusted()) {
        showOnboarding();
        return;
    }
    const std::optional<RunningApplication>& target = lastActive_.application();
    searchPanelController_ = std::make_unique<SearchPanelController>(
        SearchPanelController::Services{
            SearchViewModel::Services{services_.accessibilityService, services_.usage, services_.analytics,
                                      services_.runner},
            services_.workspace, services_.windowSystem, services_.clock},
        target);
    searchPanelController_->show();
    qCDebug(lcPanel, "panel opened for %s",
            target ? qUtf8Printable(describeApplication(*target)) : "the application in front");
    services_.analytics.track(
        UsageEvents::searchOpened,
        UsageEvents::searchOpenedProperties(target ? target->bundleIdentifier : std::nullopt));
}

void AppDelegate::hotkeyModeChanged() {
    HotkeyService& hotkey = services_.hotkeyService;
    const HotkeyMode mode =
        hotkeyModeFromStored(services_.preferences.readString(PreferenceKeys::hotkeyMode));
    hotkey.setMode(mode);
    if (mode == HotkeyMode::customShortcut) {
        if (const std::optional<CustomShortcut> shortcut = CustomShortcut::load(services_.preferences)) {
            hotkey.setCustomShortcut(shortcut);
            shortcut->save(services_.preferences);
            if (hotkey.mode() == HotkeyMode::customShortcut) {
                hotkey.stopMonitoring();
                hotkey.startMonitoring();
            }
        }
    }
    services_.analytics.track(UsageEvents::settingsChanged,
                              UsageEvents::settingsChangedProperties(QStringLiteral("hotkeyMode")));
}

void AppDelegate::analyticsOptInChanged(const QVariantMap& userInfo) {
    const QVariant enabled = userInfo.value(QStringLiteral("enabled"));
    if (enabled.typeId() == QMetaType::Bool && enabled.toBool()) {
        services_.analytics.start();
    } else {
        services_.analytics.stop();
    }
}

}  // namespace cv

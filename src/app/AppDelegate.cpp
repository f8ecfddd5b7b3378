#include "app/AppDelegate.h"

#include "app/FirstLaunch.h"
#include "hotkey/CustomShortcut.h"
#include "hotkey/HotkeyMode.h"
#include "menu/MenuRead.h"
#include "panel/SearchPanel.h"
#include "panel/SearchPanelController.h"
#include "settings/PreferenceKeys.h"
#include "telemetry/UsageEvents.h"
#include "ui/WindowFrame.h"
#include "util/Logging.h"

#include <QCoreApplication>
#include <QTimer>

namespace cv {

namespace {

std::unique_ptr<PanelActivation> activationUnlessGiven(const AppDelegate::Services& services) {
    return services.activation
               ? nullptr
               : std::make_unique<PanelActivation>(SessionKind{}, services.hotkeyService, nullptr, nullptr);
}

}  // namespace

AppDelegate::AppDelegate(Services services, QObject* parent)
    : QObject(parent)
    , services_(services)
    , ownActivation_(activationUnlessGiven(services))
    , activation_(services.activation ? *services.activation : *ownActivation_)
    , lastActive_(services.self)
    , statusItem_(StatusItemController::Services{.preferences = services.preferences,
                                                 .hotkey = services.hotkeyService,
                                                 .activation = activation_,
                                                 .analytics = services.analytics,
                                                 .notifications = services.notifications,
                                                 .updates = services.updates}) {
    statusItem_.setItem(services.statusItem);
    connect(&statusItem_, &StatusItemController::searchRequested, this, &AppDelegate::toggleSearchPanel);
    connect(&statusItem_, &StatusItemController::accessibilitySettingsRequested, this,
            &AppDelegate::openAccessibilitySettings);
    connect(&statusItem_, &StatusItemController::settingsRequested, this, &AppDelegate::openSettings);
    connect(&statusItem_, &StatusItemController::aboutRequested, this, &AppDelegate::openAbout);
    connect(&statusItem_, &StatusItemController::quitRequested, this, &AppDelegate::quitApp);
    connect(&statusItem_, &StatusItemController::menuAboutToOpen, this, &AppDelegate::updateLastActiveApp);
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
    services_.analytics.start();  // only when the user opted in
    statusItem_.start();
    setupHotkey();
    setupWorkspaceObserver();
    statusItem_.followUpdates();
    checkFirstLaunch();
    scheduleAutomaticUpdateCheck();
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
    statusItem_.followActivation();
    const SettingsNotifications& notifications = services_.notifications;
    connect(&notifications, &SettingsNotifications::hotkeyModeChanged, this, &AppDelegate::hotkeyModeChanged);
    connect(&notifications, &SettingsNotifications::customShortcutChanged, this,
            &AppDelegate::customShortcutChanged);
    connect(&notifications, &SettingsNotifications::analyticsOptInChanged, this,
            &AppDelegate::analyticsOptInChanged);
}

void AppDelegate::scheduleAutomaticUpdateCheck() {
    if (!services_.updates) {
        return;
    }
    QTimer::singleShot(automaticUpdateCheckDelay, Qt::PreciseTimer, this,
                       [this] { services_.updates->check.checkForUpdatesIfDue(); });
}

void AppDelegate::present(QPointer<QWidget>& window, const std::function<QWidget*()>& make) {
    if (window && window->isVisible()) {
        presentInFront(*window);
        return;
    }
    if (!make) {
        return;
    }
    // A closed window is not shown again: the next request makes a new one.
    window = make();
    window->setAttribute(Qt::WA_DeleteOnClose);
    presentInFront(*window);
}

void AppDelegate::openSettings() {
    present(settingsWindow_, windowFactories_.settings);
}

void AppDelegate::openAbout() {
    present(aboutWindow_, windowFactories_.about);
}

void AppDelegate::openAccessibilitySettings() {
    // On Linux the pane's work is the desktop's accessibility switch: turn it on, and say what follows.
    services_.accessibility.requestTrust();
    showOnboarding();
}

void AppDelegate::quitApp() {
    // Ends the event loop outright: quit() would first ask every window to close, and the open panel or a
    // window that declines would keep the program running.
    QCoreApplication::exit(0);
}

void AppDelegate::applicationShouldHandleReopen() {
    // A hidden status item (or a desktop without a tray) leaves a second start as the way to the settings.
    if (!statusItem_.isReachable()) {
        openSettings();
    }
}

void AppDelegate::setupWorkspaceObserver() {
    lastActive_.observe(services_.workspace);
}

void AppDelegate::updateLastActiveApp() {
    lastActive_.update(services_.workspace);
}

void AppDelegate::checkFirstLaunch() {
    services_.accessibility.whenTrustKnown(this, [this](bool trusted) {
        FirstLaunch::check(services_.preferences, trusted, [this] { showOnboarding(); });
    });
}

void AppDelegate::showOnboarding() {
    // Each call opens another window; the field names the newest.
    auto* window = new OnboardingWindow(services_.accessibility, services_.clock, &activation_);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->showNoTrayNote(!statusItem_.isAvailable());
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
    services_.accessibility.whenTrustKnown(this, [this](bool trusted) {
        if (trusted) {
            openSearchPanel();
        } else {
            showOnboarding();
        }
    });
}

void AppDelegate::openSearchPanel() {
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

// Applies what the settings wrote: the watch restarts only for another mode; in custom mode the shortcut is
// the one stored now (the file is shared with other processes), from the next key. Nothing is written back.
void AppDelegate::hotkeyModeChanged() {
    HotkeyService& hotkey = services_.hotkeyService;
    const HotkeyMode mode =
        hotkeyModeFromStored(services_.preferences.readString(PreferenceKeys::hotkeyMode));
    if (mode == HotkeyMode::customShortcut) {
        hotkey.setCustomShortcut(CustomShortcut::load(services_.preferences));
    }
    if (mode != hotkey.mode()) {
        hotkey.setMode(mode);
    }
    reportHotkeyChange();
}

// A new shortcut in the running watch from the next key: the watch grabs no key, so it needs no restart.
void AppDelegate::customShortcutChanged() {
    services_.hotkeyService.setCustomShortcut(CustomShortcut::load(services_.preferences));
    reportHotkeyChange();
}

void AppDelegate::reportHotkeyChange() {
    services_.analytics.track(UsageEvents::settingsChanged,
                              UsageEvents::settingsChangedProperties(QStringLiteral("hotkeyMode")));
}

void AppDelegate::analyticsOptInChanged(bool enabled) {
    if (enabled) {
        services_.analytics.start();
    } else {
        services_.analytics.stop();
    }
}

}  // namespace cv

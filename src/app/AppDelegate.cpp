#include "app/AppDelegate.h"

#include "app/FirstLaunch.h"
#include "app/StatusMenu.h"
#include "hotkey/CustomShortcut.h"
#include "hotkey/HotkeyMode.h"
#include "menu/MenuRead.h"
#include "panel/SearchPanel.h"
#include "panel/SearchPanelController.h"
#include "settings/Notifications.h"
#include "settings/PreferenceKeys.h"
#include "telemetry/UsageEvents.h"
#include "ui/AppIcons.h"
#include "ui/WindowFrame.h"
#include "util/Logging.h"

#include <QCoreApplication>
#include <QIcon>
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
    , lastActive_(services.self) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
    services_.analytics.start();  // only when the user opted in
    setupStatusItem();
    setupHotkey();
    setupWorkspaceObserver();
    setupUpdateObserver();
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
    // The status menu follows how the panel opens (whether the gesture is watched, the desktop's key):
    // rebuilt on each change, and once now.
    connect(&activation_, &PanelActivation::changed, this, [this] {
        buildStatusMenu();
        showStatusIcon();
    });
    buildStatusMenu();
    showStatusIcon();
    services_.notifications.addObserver(Notifications::hotkeyModeChanged, this,
                                        [this](const QVariantMap&) { hotkeyModeChanged(); });
    services_.notifications.addObserver(
        Notifications::analyticsOptInChanged, this,
        [this](const QVariantMap& userInfo) { analyticsOptInChanged(userInfo); });
}

void AppDelegate::setupStatusItem() {
    StatusItem* item = services_.statusItem;
    if (!item) {
        return;
    }
    showStatusIcon();
    buildStatusMenu();
    showStatusItemAsPreferred();
    sayWhetherTrayShown();
    connect(item, &StatusItem::availabilityChanged, this, [this] {
        sayWhetherTrayShown();
        Q_EMIT statusItemAvailabilityChanged();
    });
    // A click on the icon does what the program is for, as the gesture does: search the menus of the
    // application the user was in. The menu (a right click) holds the rest.
    connect(item, &StatusItem::clicked, this, &AppDelegate::toggleSearchPanel);
    services_.notifications.addObserver(Notifications::menuBarIconVisibilityChanged, this,
                                        [this](const QVariantMap&) { showStatusItemAsPreferred(); });
}

void AppDelegate::sayWhetherTrayShown() const {
    if (statusItemAvailable()) {
        qCInfo(lcApp, "the desktop shows the tray icon");
    } else {
        qCInfo(lcApp, "the desktop shows no tray: start Cindervault again to open its settings");
    }
}

void AppDelegate::showStatusItemAsPreferred() {
    if (StatusItem* item = services_.statusItem) {
        item->setVisible(!services_.preferences.hideMenuBarIcon());
    }
}

bool AppDelegate::statusItemReachable() const {
    const StatusItem* item = services_.statusItem;
    return item && item->isAvailable() && !services_.preferences.hideMenuBarIcon();
}

void AppDelegate::buildStatusMenu() {
    StatusItem* item = services_.statusItem;
    if (!item) {
        return;
    }
    const HotkeyService& hotkey = services_.hotkeyService;
    QPointer<AppDelegate> self(this);
    const auto act = [self](void (AppDelegate::*action)()) {
        return [self, action] {
            if (self) {
                (self.data()->*action)();
            }
        };
    };
    std::unique_ptr<QMenu> menu(cv::buildStatusMenu(
        StatusMenuState{
            trayOpeningWarning(activation_.current()), hotkey.isSecureInputActive(), hotkey.mode(),
            pendingUpdate_ ? std::optional<QString>(pendingUpdate_->latestVersion) : std::nullopt},
        StatusMenuActions{act(&AppDelegate::toggleSearchPanel), act(&AppDelegate::openAccessibilitySettings),
                          act(&AppDelegate::openSettings), act(&AppDelegate::openAbout),
                          act(&AppDelegate::openUpdateDownload), act(&AppDelegate::quitApp)}));
    connect(menu.get(), &QMenu::aboutToShow, this, &AppDelegate::menuWillOpen);
    item->setMenu(menu.get());
    statusMenu_ = std::move(menu);  // the old menu goes only now that the item holds the new one
}

void AppDelegate::setupUpdateObserver() {
    if (!services_.updates) {
        return;  // an offer that this program cannot install would be an item that does nothing
    }
    services_.notifications.addObserver(
        Notifications::updateAvailable, this, [this](const QVariantMap& userInfo) {
            const std::optional<UpdateCheckResult> update = UpdateCheckService::updateOf(userInfo);
            if (!update) {
                return;
            }
            pendingUpdate_ = update;
            buildStatusMenu();
            showStatusIcon();
        });
}

void AppDelegate::showStatusIcon() {
    StatusItem* item = services_.statusItem;
    if (!item) {
        return;
    }
    if (pendingUpdate_) {
        // The icon keeps its badge for the rest of the run.
        item->setIcon(appIcon(AppIcon::TrayUpdate), QStringLiteral("Cindervault — update available"));
        return;
    }
    // Where no key opens the panel, the tooltip says so as the menu does.
    const std::optional<OpeningWarning> warning = trayOpeningWarning(activation_.current());
    item->setIcon(appIcon(AppIcon::Tray), warning && warning->fix == OpeningWarning::Fix::settings
                                              ? QStringLiteral("Cindervault — ") + warning->text
                                              : QStringLiteral("Cindervault"));
}

void AppDelegate::scheduleAutomaticUpdateCheck() {
    if (!services_.updates) {
        return;
    }
    QTimer::singleShot(automaticUpdateCheckDelay, Qt::PreciseTimer, this,
                       [this] { services_.updates->check.checkForUpdatesIfDue(); });
}

void AppDelegate::openUpdateDownload() {
    if (!pendingUpdate_ || !services_.updates) {
        return;
    }
    services_.analytics.track(
        UsageEvents::updateInstallStarted,
        UsageEvents::updateProperties(services_.updates->currentVersion, pendingUpdate_->latestVersion));
    services_.updates->updater.downloadAndInstall(pendingUpdate_->downloadURL, pendingUpdate_->downloadSize);
}

void AppDelegate::menuWillOpen() {
    updateLastActiveApp();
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
    if (!statusItemReachable()) {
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
    window->showNoTrayNote(!statusItemAvailable());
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

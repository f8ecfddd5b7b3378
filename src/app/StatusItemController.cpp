#include "app/StatusItemController.h"

#include "app/PanelOpeningTexts.h"
#include "app/StatusMenu.h"
#include "telemetry/UsageEvents.h"
#include "ui/AppIcons.h"
#include "util/Logging.h"

namespace cv {

StatusItemController::StatusItemController(Services services, QObject* parent)
    : QObject(parent), services_(services) {}

StatusItemController::~StatusItemController() = default;

void StatusItemController::start() {
    StatusItem* item = item_;
    if (!item) {
        return;
    }
    showIcon();
    buildMenu();
    showAsPreferred();
    sayWhetherTrayShown();
    connect(item, &StatusItem::availabilityChanged, this, [this] {
        sayWhetherTrayShown();
        Q_EMIT availabilityChanged();
    });
    // A click on the icon does what the program is for, as the gesture does: search the menus of the
    // application the user was in. The menu (a right click) holds the rest.
    connect(item, &StatusItem::clicked, this, &StatusItemController::searchRequested);
    connect(&services_.notifications, &SettingsNotifications::menuBarIconVisibilityChanged, this,
            &StatusItemController::showAsPreferred);
}

void StatusItemController::followActivation() {
    // The menu follows how the panel opens (whether the gesture is watched, the desktop's key): rebuilt on
    // each change, and once now.
    connect(&services_.activation, &PanelActivation::changed, this, [this] {
        buildMenu();
        showIcon();
    });
    buildMenu();
    showIcon();
}

void StatusItemController::followUpdates() {
    if (!services_.updates) {
        return;  // an offer that this program cannot install would be an item that does nothing
    }
    connect(&services_.updates->check, &UpdateCheckService::updateAvailable, this,
            [this](const UpdateCheckResult& update) {
                pendingUpdate_ = update;
                buildMenu();
                showIcon();
            });
}

void StatusItemController::sayWhetherTrayShown() const {
    if (isAvailable()) {
        qCInfo(lcApp, "the desktop shows the tray icon");
    } else {
        qCInfo(lcApp, "the desktop shows no tray: start Cindervault again to open its settings");
    }
}

void StatusItemController::showAsPreferred() {
    if (StatusItem* item = item_) {
        item->setVisible(!services_.preferences.hideMenuBarIcon());
    }
}

bool StatusItemController::isReachable() const {
    return isAvailable() && !services_.preferences.hideMenuBarIcon();
}

void StatusItemController::buildMenu() {
    StatusItem* item = item_;
    if (!item) {
        return;
    }
    const HotkeyService& hotkey = services_.hotkey;
    std::unique_ptr<QMenu> menu(buildStatusMenu(
        StatusMenuState{
            trayOpeningWarning(services_.activation.current()), hotkey.isSecureInputActive(), hotkey.mode(),
            pendingUpdate_ ? std::optional<QString>(pendingUpdate_->latestVersion) : std::nullopt},
        StatusMenuActions{.toggleSearchPanel = [this] { Q_EMIT searchRequested(); },
                          .openAccessibilitySettings = [this] { Q_EMIT accessibilitySettingsRequested(); },
                          .openSettings = [this] { Q_EMIT settingsRequested(); },
                          .openAbout = [this] { Q_EMIT aboutRequested(); },
                          .openUpdateDownload = [this] { openUpdateDownload(); },
                          .quitApp = [this] { Q_EMIT quitRequested(); }}));
    connect(menu.get(), &QMenu::aboutToShow, this, &StatusItemController::menuAboutToOpen);
    item->setMenu(menu.get());
    menu_ = std::move(menu);  // the old menu goes only now that the item holds the new one
}

void StatusItemController::showIcon() {
    StatusItem* item = item_;
    if (!item) {
        return;
    }
    if (pendingUpdate_) {
        // The icon keeps its badge for the rest of the run.
        item->setIcon(appIcon(AppIcon::TrayUpdate), QStringLiteral("Cindervault — update available"));
        return;
    }
    // Where no key opens the panel, the tooltip says so as the menu does.
    const std::optional<OpeningWarning> warning = trayOpeningWarning(services_.activation.current());
    item->setIcon(appIcon(AppIcon::Tray), warning && warning->fix == OpeningWarning::Fix::settings
                                              ? QStringLiteral("Cindervault — ") + warning->text
                                              : QStringLiteral("Cindervault"));
}

void StatusItemController::openUpdateDownload() {
    if (!pendingUpdate_ || !services_.updates) {
        return;
    }
    services_.analytics.track(
        UsageEvents::updateInstallStarted,
        UsageEvents::updateProperties(services_.updates->currentVersion, pendingUpdate_->latestVersion));
    services_.updates->updater.downloadAndInstall(pendingUpdate_->downloadURL, pendingUpdate_->downloadSize);
}

}  // namespace cv

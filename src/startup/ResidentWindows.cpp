#include "startup/ResidentWindows.h"

#include "app/AboutContent.h"
#include "app/AboutWindow.h"
#include "app/SettingsHotkeySection.h"
#include "app/SettingsWindow.h"
#include "app/ShortcutRecorder.h"
#include "startup/LinuxBackends.h"
#include "startup/ResidentUpdates.h"

#include <QDesktopServices>

namespace cv {

namespace {

void openInBrowser(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

}  // namespace

AppDelegate::WindowFactories ResidentWindows::factories() {
    return {[this] { return makeSettings(); }, [this] { return makeAbout(); }};
}

QWidget* ResidentWindows::makeSettings() {
    const AboutContent site = aboutContent(backends_.system, AboutBuildSettings::compiledIn());
    const QUrl privacy =
        site.productUrl.isValid() ? site.productUrl.resolved(QUrl(QStringLiteral("privacy/"))) : QUrl();
    UpdateServices* updates = updates_.services();
    StatusItemController& statusItem = delegate_.statusItem();
    auto* window = new SettingsWindow(
        SettingsServices{.preferences = backends_.preferences,
                         .notifications = notifications_,
                         .hotkeyService = hotkey_,
                         .usage = backends_.usage,
                         .loginItem = backends_.autostart,
                         .openUrl = openInBrowser,
                         .privacyPolicyUrl = privacy,
                         .trayAvailable = [&statusItem] { return statusItem.isAvailable(); },
                         .updateCheck = updates ? &updates->check : nullptr,
                         .selfUpdater = updates ? &updates->updater : nullptr,
                         .updateMethod = updates_.method(),
                         .desktopShortcut = &backends_.gnomeShortcut,
                         .activation = &activation_});
    QObject::connect(window, &SettingsWindow::quitRequested, &delegate_, &AppDelegate::quitApp);
    QObject::connect(&statusItem, &StatusItemController::availabilityChanged, window,
                     &SettingsWindow::trayAvailabilityChanged);
    QObject::connect(window, &SettingsWindow::openAccessibilitySettingsRequested, &delegate_,
                     &AppDelegate::openAccessibilitySettings);
    if (backends_.keyboardLayout) {
        // The recorder holds the gesture while it records: the keys pressed are for it, not for the panel.
        auto* recorder = new ShortcutRecorder(*backends_.keyboardLayout,
                                              [this](bool hold) { hotkey_.suspendActivation(hold); });
        SettingsHotkeySection& section = window->hotkeySection();
        recorder->setShortcut(section.recordedShortcut());
        QObject::connect(
            recorder, &ShortcutRecorder::shortcutRecorded, window,
            [&section](const CustomShortcut& shortcut) { section.setRecordedShortcut(shortcut); });
        section.setShortcutRecorder(recorder);
    }
    return window;
}

QWidget* ResidentWindows::makeAbout() {
    return new AboutWindow(aboutContent(backends_.system, AboutBuildSettings::compiledIn()), openInBrowser);
}

}  // namespace cv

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
    AppDelegate::UpdateServices* updates = updates_.services();
    auto* window = new SettingsWindow(SettingsServices{
        backends_.preferences, notifications_, hotkey_, backends_.usage, backends_.autostart, openInBrowser,
        privacy, [this] { return delegate_.statusItemAvailable(); }, updates ? &updates->check : nullptr,
        updates ? &updates->updater : nullptr, updates_.method(), &backends_.gnomeShortcut, &activation_});
    QObject::connect(window, &SettingsWindow::quitRequested, &delegate_, &AppDelegate::quitApp);
    QObject::connect(&delegate_, &AppDelegate::statusItemAvailabilityChanged, window,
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

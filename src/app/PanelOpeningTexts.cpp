#include "app/PanelOpeningTexts.h"

#include "app/LinuxTexts.h"

namespace cv {

namespace {

const QString whatItDoes = QStringLiteral("Search and execute any menu item in the active app instantly.");
const QString kdeAddCommand =
    QStringLiteral("System Settings → Workspace → Shortcuts → Shortcuts → Add Command…, command “%1”");

// How to bind a key where nothing binds one, in the words of that desktop.
QString howToBind(const PanelOpening& opening) {
    if (opening.desktop == SessionKind::Desktop::kde) {
        return QStringLiteral("bind one in %1").arg(kdeAddCommand.arg(opening.toggleCommand));
    }
    return QStringLiteral("bind the command “%1” to a key in your desktop's keyboard settings")
        .arg(opening.toggleCommand);
}

// The sentence saying which key opens the panel, or none where no key does.
std::optional<QString> keySentence(const PanelOpening& opening) {
    using Route = PanelOpening::Route;
    switch (opening.route) {
        case Route::kdeShortcut:
            return QStringLiteral(
                       "%1 opens the panel: KDE's shortcut for Cindervault, which you can change in System "
                       "Settings → Workspace → Shortcuts → Shortcuts → Cindervault.")
                .arg(*opening.key);
        case Route::portalShortcut:
            return opening.key ? QStringLiteral("%1 opens the panel: the desktop's shortcut for Cindervault.")
                                     .arg(*opening.key)
                               : QStringLiteral(
                                     "The key you gave Cindervault in the desktop's shortcut settings opens "
                                     "the panel.");
        case Route::gnomeShortcut:  // GNOME's own row says it
        case Route::gesture:
        case Route::none:
            break;
    }
    return std::nullopt;
}

QString gestureSentence(const PanelOpening& opening, const QString& gesture) {
    return opening.gestureInX11ApplicationsOnly
               ? QStringLiteral("%1 works in X11 applications only (under XWayland).").arg(gesture)
               : QStringLiteral(
                     "%1 does not work here: without XWayland no other application's keys reach "
                     "Cindervault.")
                     .arg(gesture);
}

}  // namespace

QString firstRunIntroduction(const PanelOpening& opening) {
    if (opening.route == PanelOpening::Route::gesture) {
        return platformText(whatItDoes + QStringLiteral("\nJust double-tap ⌘ Command to get started."));
    }
    QString start;
    if (opening.key) {
        start = QStringLiteral("Just press %1 to get started.").arg(*opening.key);
    } else if (opening.route == PanelOpening::Route::portalShortcut) {
        start = QStringLiteral(
            "Just press the key you gave Cindervault in the desktop's shortcut settings to get started.");
    } else if (opening.canSetUp) {
        start = QStringLiteral("Set up a key below to get started.");
    } else {
        start = QStringLiteral("To get started, %1.").arg(howToBind(opening));
    }
    return whatItDoes + u'\n' + start + u'\n' +
           gestureSentence(opening, platformText(QStringLiteral("Double-tap ⌘ Command")));
}

std::optional<QString> settingsSessionNote(const PanelOpening& opening) {
    using Route = PanelOpening::Route;
    if (opening.route == Route::gesture) {
        return std::nullopt;
    }
    const QString method = gestureSentence(opening, QStringLiteral("The activation method below"));
    if (opening.route == Route::gnomeShortcut || opening.canSetUp) {
        return method;  // GNOME's row says the key, or offers to set it up
    }
    const std::optional<QString> key = keySentence(opening);
    const QString first =
        key ? *key
            : QStringLiteral("No key opens the panel in this Wayland session: %1.").arg(howToBind(opening));
    return first + u' ' + method;
}

std::optional<OpeningWarning> trayOpeningWarning(const PanelOpening& opening) {
    if (opening.gestureInactive) {
        // The settings' warning says why the session refused the watch, and how to learn more.
        return opening.watchNeedsPermission
                   ? OpeningWarning{platformText(QStringLiteral("Hotkey inactive — grant Accessibility")),
                                    OpeningWarning::Fix::accessibilitySettings}
                   : OpeningWarning{QStringLiteral("Hotkey inactive — the keyboard cannot be watched"),
                                    OpeningWarning::Fix::settings};
    }
    if (opening.route == PanelOpening::Route::none) {
        return OpeningWarning{QStringLiteral("No key opens the panel — set one up"),
                              OpeningWarning::Fix::settings};
    }
    return std::nullopt;
}

InactiveHotkeyWarning inactiveHotkeyWarning(const PanelOpening& opening) {
    using Action = InactiveHotkeyWarning::Action;
    if (opening.watchNeedsPermission) {
        return {platformText(QStringLiteral(
                    "Cindervault needs Accessibility permission to watch for your shortcut. If it is already "
                    "ticked in System Settings, remove Cindervault with the − button and add it again — the "
                    "permission goes stale when the app is replaced or updated.")),
                platformText(QStringLiteral("Open Accessibility Settings")), Action::accessibilitySettings};
    }
    return {QStringLiteral("Cindervault cannot watch the keyboard for your shortcut: the X server did not "
                           "answer, or it lacks the XInput 2.2 extension that the watch needs. Nothing in "
                           "the desktop's settings changes that; run “%1” in a terminal to see which it is.")
                .arg(opening.doctorCommand),
            QStringLiteral("Copy to Clipboard"), Action::copyDoctorCommand};
}

}  // namespace cv

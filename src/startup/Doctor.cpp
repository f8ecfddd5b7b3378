#include "startup/Doctor.h"

#include "cli/CliOptions.h"
#include "platform/linux/atspi/AtspiAccessibility.h"
#include "platform/linux/atspi/AtspiBus.h"
#include "platform/linux/x11/X11Probe.h"
#include "platform/linux/xdg/PortalGlobalShortcuts.h"
#include "startup/DesktopSession.h"
#include "startup/ShellWords.h"

namespace cv {

using cli::ExitCode;

namespace {

void report(QTextStream& out, bool ok, const QString& what, const QString& fix = {}) {
    out << (ok ? QStringLiteral("  ok       ") : QStringLiteral("  missing  ")) << what << '\n';
    if (!ok && !fix.isEmpty()) {
        out << QStringLiteral("           fix: ") << fix << '\n';
    }
}

void reportWaylandSession(QTextStream& out, const DesktopSession& session) {
    out << "Wayland session\n";
    report(out, true, QStringLiteral("WAYLAND_DISPLAY is set (%1)").arg(session.waylandDisplay));
    report(out, true,
           QStringLiteral(
               "menus of native GTK 3 and Qt applications, read over the accessibility bus as on X11"));
    report(
        out, session.hasXWayland(),
        session.hasXWayland()
            ? QStringLiteral("XWayland (%1): the panel opens as an X11 window, over the application in "
                             "front, and takes the keyboard")
                  .arg(session.x11Display)
            : QStringLiteral("XWayland: without it the panel is a Wayland window the compositor places, and "
                             "gets the keyboard only if the compositor gives it"),
        QStringLiteral("turn XWayland on in the compositor (GNOME and KDE Plasma start it by default)"));
    report(
        out, false,
        QStringLiteral("the double-tap gesture: a Wayland client sees no other client's keys (here it sees "
                       "only keys typed into X11 applications)"),
        QStringLiteral("bind the toggle command to a key, as below"));
}

// `text` as gsettings takes a string value from a shell: a GVariant string in single quotes, the whole in
// double quotes. (Left bare, a value that begins with a quote is read as GVariant, and refused.)
QString gsettingsString(const QString& text) {
    return doubleQuoted(u'\'' + backslashed(text, u"\\'") + u'\'');
}

// Where the gesture cannot be watched, the desktop's own shortcut runs `toggleCommand`.
void printToggleBinding(QTextStream& out, const QString& toggleCommand) {
    const QString list = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys");
    const QString path =
        QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/cindervault/");
    const QString binding =
        QStringLiteral("org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:") + path;
    out << "Binding the panel to a key\n"
        << "  GNOME (or Settings → Keyboard → View and Customize Shortcuts → Custom Shortcuts):\n"
        << "    gsettings get " << list << " custom-keybindings\n"
        << "    gsettings set " << list << " custom-keybindings \"['" << path << "']\"\n"
        << "      (keep in that list every path the first command printed, e.g. \"['…/custom0/', '" << path
        << "']\")\n"
        << "    gsettings set " << binding << " name 'Cindervault'\n"
        << "    gsettings set " << binding << " command " << gsettingsString(toggleCommand) << "\n"
        << "    gsettings set " << binding << " binding '<Control><Alt>space'\n"
        << "  KDE Plasma 5.27 (System Settings → Workspace → Shortcuts → Shortcuts):\n";
    // kglobalaccel binds the installed file's key; the resident then asks the portal for none.
    if (const std::optional<QString> entry =
            PortalGlobalShortcuts::kglobalaccelEntry(QStringLiteral(CINDERVAULT_APP_ID))) {
        out << "    Ctrl+Alt+Space opens the panel already (bound by " << *entry << ");\n"
            << "    change it under Cindervault → Open the search panel.\n";
        return;
    }
    out << "    the resident asks the desktop portal for Ctrl+Alt+Space when it starts; or Add Command…,\n"
        << "    command: " << toggleCommand
        << ", Add, then Add custom shortcut, press the key (e.g. Ctrl+Alt+Space) and Apply.\n";
}

}  // namespace

int Doctor::run(QTextStream& out, AtspiAccessibility& accessibility, const DesktopSession& session,
                const QString& toggleCommand) {
    if (session.isWayland()) {
        reportWaylandSession(out, session);
    }
    out << "Display and keyboard\n";
    const X11Facts x11 = probeX11();
    report(out, !x11.display.isEmpty(), QStringLiteral("DISPLAY is set (%1)").arg(x11.display),
           session.isWayland()
               ? QStringLiteral("start XWayland for the panel to open over the application")
               : QStringLiteral("run it from a desktop session (X11, or Wayland with XWayland)"));
    if (!x11.display.isEmpty()) {
        report(out, x11.connected, QStringLiteral("the X server answers"),
               QStringLiteral("check DISPLAY and the X authority (XAUTHORITY)"));
    }
    if (x11.connected) {
        report(out, x11.xinputSufficient,
               (session.isWayland()
                    ? QStringLiteral("XInput %1 (2.2 needed for the gesture in X11 applications)")
                    : QStringLiteral("XInput %1 (2.2 needed for the activation gesture)"))
                   .arg(x11.xinputVersion.value_or(QStringLiteral("absent"))),
               QStringLiteral("use an X server with the XInput extension 2.2 or later"));
        report(out, x11.windowManager.has_value(),
               QStringLiteral("window manager: %1").arg(x11.windowManager.value_or(QStringLiteral("none"))),
               QStringLiteral("without one the application in front is taken from the input focus"));
    }

    out << "Accessibility\n";
    const std::optional<QString> address = atspi::AtspiBus::address();
    report(out, address.has_value(), QStringLiteral("the accessibility bus answers"),
           QStringLiteral("install at-spi2-core and run inside a D-Bus session (dbus-run-session)"));
    bool readable = false;
    if (address) {
        const std::optional<bool> enabled = atspi::AtspiBus::isEnabled();
        report(
            out, enabled.value_or(false), QStringLiteral("desktop accessibility support is on (IsEnabled)"),
            QStringLiteral(
                "turn on accessibility in the desktop settings, or run gsettings set "
                "org.gnome.desktop.interface toolkit-accessibility true; applications started "
                "before need a restart to be seen (Qt ones also with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)"));
        const QList<AtspiAccessibility::RegisteredApplication> applications =
            accessibility.registeredApplications();
        readable = !applications.isEmpty() && accessibility.isProcessTrusted();
        report(out, !applications.isEmpty(),
               QStringLiteral("%1 registered applications").arg(applications.size()),
               QStringLiteral("start an application with menus; GTK ones register always, Qt ones only with "
                              "accessibility on when they start"));
        for (const auto& app : applications) {
            out << QStringLiteral("             %1 (pid %2)\n")
                       .arg(app.name.isEmpty() ? QStringLiteral("unnamed") : app.name)
                       .arg(app.pid);
        }
    }
    if (session.isWayland()) {
        printToggleBinding(out, toggleCommand);
    }
    return readable ? ExitCode::success : ExitCode::accessibilityUnavailable;
}

}  // namespace cv

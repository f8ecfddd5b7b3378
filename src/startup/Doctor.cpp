#include "startup/Doctor.h"

#include "cli/CliOptions.h"
#include "platform/linux/atspi/AtspiAccessibility.h"
#include "platform/linux/atspi/AtspiBus.h"
#include "platform/linux/x11/X11Probe.h"

namespace cv {

using cli::ExitCode;

namespace {

void report(QTextStream& out, bool ok, const QString& what, const QString& fix = {}) {
    out << (ok ? QStringLiteral("  ok       ") : QStringLiteral("  missing  ")) << what << '\n';
    if (!ok && !fix.isEmpty()) {
        out << QStringLiteral("           fix: ") << fix << '\n';
    }
}

}  // namespace

int Doctor::run(QTextStream& out, AtspiAccessibility& accessibility) {
    out << "Display and keyboard\n";
    const X11Facts x11 = probeX11();
    report(out, !x11.display.isEmpty(), QStringLiteral("DISPLAY is set (%1)").arg(x11.display),
           QStringLiteral("run inside an X11 session, or use scripts/headless-session"));
    if (!x11.display.isEmpty()) {
        report(out, x11.connected, QStringLiteral("the X server answers"),
               QStringLiteral("check DISPLAY and the X authority (XAUTHORITY)"));
    }
    if (x11.connected) {
        report(out, x11.xinputSufficient,
               QStringLiteral("XInput %1 (2.2 needed for the activation gesture)")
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
    return readable ? ExitCode::success : ExitCode::accessibilityUnavailable;
}

}  // namespace cv

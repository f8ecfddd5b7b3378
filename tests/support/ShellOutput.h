#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace cv::testing {

// What a shell command prints on standard output, trimmed; empty when it fails or takes over 10 s. It waits
// without running the event loop, so it suits quick commands (xdotool, xprop).
inline QString shellOutput(const QString& command) {
    QProcess shell;
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    shell.waitForFinished(10000);
    return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
}

// The visible windows of a process, as xdotool finds them by _NET_WM_PID.
inline QStringList visibleWindowsOf(qint64 pid) {
    return shellOutput(QStringLiteral("xdotool search --onlyvisible --pid %1 2>/dev/null").arg(pid))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Asks the window manager to activate the first visible window of a process (see activeWindowPid()).
inline void activateWindowOf(qint64 pid) {
    shellOutput(
        QStringLiteral("xdotool windowactivate --sync $(xdotool search --onlyvisible --pid %1 | head -n 1)")
            .arg(pid));
}

// The process owning the active window, as the window manager says; empty when it says none.
inline QString activeWindowPid() {
    return shellOutput(QStringLiteral("xdotool getactivewindow getwindowpid 2>/dev/null"));
}

}  // namespace cv::testing

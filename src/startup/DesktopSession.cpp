#include "startup/DesktopSession.h"

#include "startup/ShellWords.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace cv {

DesktopSession DesktopSession::fromEnvironment() {
    return {qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("DISPLAY"),
            qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("XDG_CURRENT_DESKTOP")};
}

std::optional<QByteArray> DesktopSession::residentQtPlatform() const {
    if (!isWayland() || !qtPlatform.isEmpty()) {
        return std::nullopt;
    }
    return hasXWayland() ? QByteArrayLiteral("xcb") : QByteArrayLiteral("wayland");
}

bool DesktopSession::windowsUnderXWayland() const {
    return hasXWayland() && residentQtPlatform().value_or(qtPlatform.toLatin1()) == "xcb";
}

SessionKind DesktopSession::kind() const {
    const QStringList desktops = currentDesktop.split(u':', Qt::SkipEmptyParts);
    const SessionKind::Desktop desktop = desktops.contains(QStringLiteral("KDE")) ? SessionKind::Desktop::kde
                                         : desktops.contains(QStringLiteral("GNOME"))
                                             ? SessionKind::Desktop::gnome
                                             : SessionKind::Desktop::other;
    return {isWayland(), !x11Display.isEmpty(), desktop, commandLine(QStringLiteral("toggle")),
            commandLine(QStringLiteral("doctor"))};
}

QString DesktopSession::commandLine(const QString& command) {
    const QString self = QCoreApplication::applicationFilePath();
    const QString found = QStandardPaths::findExecutable(QStringLiteral("cindervault"));
    const bool byName =
        !found.isEmpty() && QFileInfo(found).canonicalFilePath() == QFileInfo(self).canonicalFilePath();
    return (byName ? QStringLiteral("cindervault") : commandWord(self)) + u' ' + command;
}

}  // namespace cv

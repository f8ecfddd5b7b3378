#include "startup/DisplayCheck.h"

#include "platform/linux/x11/XcbConnection.h"

namespace cv {

std::optional<QString> missingDisplay() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        return std::nullopt;
    }
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        return QStringLiteral("no display to show the panel on: neither DISPLAY nor WAYLAND_DISPLAY is set");
    }
    if (!XcbConnection::open(display)) {
        return QStringLiteral("the X display %1 cannot be reached").arg(QString::fromLocal8Bit(display));
    }
    return std::nullopt;
}

}  // namespace cv

#include "startup/DesktopSession.h"

namespace cv {

DesktopSession DesktopSession::fromEnvironment() {
    return {qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("DISPLAY"),
            qEnvironmentVariable("QT_QPA_PLATFORM")};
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

}  // namespace cv

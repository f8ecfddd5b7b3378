#include "platform/linux/x11/X11TopWindowLookup.h"

#include "platform/linux/x11/OwnXcbConnection.h"
#include "platform/linux/x11/X11Windows.h"

#include <memory>

namespace cv {

std::function<std::optional<quint32>(pid_t)> x11TopWindowLookup(const QByteArray& displayName) {
    auto display = std::make_shared<OwnXcbConnection>(displayName);
    return [display](pid_t pid) {
        return display->ask(
            [pid](const XcbConnection& connection) -> std::optional<quint32> {
                const X11Windows windows(connection);
                const std::optional<xcb_window_t> window =
                    windows.topWindowOf(pid, windows.windowManagerRunning());
                return window ? std::optional<quint32>(*window) : std::nullopt;
            },
            std::optional<quint32>());
    };
}

}  // namespace cv

#include "platform/linux/x11/X11TopWindowLookup.h"

#include "platform/linux/x11/X11Windows.h"
#include "platform/linux/x11/XcbConnection.h"

#include <QMutex>

#include <memory>

namespace cv {

namespace {

struct Display {
    QMutex mutex;
    QByteArray name;
    bool tried = false;
    std::unique_ptr<XcbConnection> connection;
};

}  // namespace

std::function<std::optional<quint32>(pid_t)> x11TopWindowLookup(const QByteArray& displayName) {
    auto display = std::make_shared<Display>();
    display->name = displayName;
    return [display](pid_t pid) -> std::optional<quint32> {
        QMutexLocker lock(&display->mutex);
        if (!display->tried) {
            display->tried = true;
            display->connection = XcbConnection::open(display->name);
        }
        if (!display->connection || display->connection->broken()) {
            return std::nullopt;
        }
        const X11Windows windows(*display->connection);
        const std::optional<xcb_window_t> window = windows.topWindowOf(pid, windows.windowManagerRunning());
        return window ? std::optional<quint32>(*window) : std::nullopt;
    };
}

}  // namespace cv

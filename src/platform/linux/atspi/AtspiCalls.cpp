#include "platform/linux/atspi/AtspiCalls.h"

#include "platform/linux/atspi/AtspiBus.h"
#include "platform/linux/atspi/AtspiMessages.h"
#include "platform/linux/dbus/BusDaemon.h"

namespace cv::atspi {

std::optional<QDBusConnection> readerConnection() {
    return AtspiBus::connection(QStringLiteral("cindervault-a11y-reader"));
}

QDBusMessage callNow(QDBusConnection& connection, const QDBusMessage& message,
                     std::chrono::milliseconds timeout) {
    return blockingCall(connection, message, timeout);
}

AXError errorOf(const QDBusMessage& reply) {
    if (dbus::isNoAnswer(reply)) {
        return AXError::CannotComplete;
    }
    if (dbus::isUnknownPeer(reply)) {
        return AXError::InvalidElement;
    }
    return AXError::Failure;
}

}  // namespace cv::atspi

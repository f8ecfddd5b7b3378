#include "platform/linux/atspi/AtspiBus.h"

#include "platform/linux/atspi/AtspiTypes.h"

#include "util/BlockingCall.h"
#include "util/Logging.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QMutex>

namespace cv::atspi {

namespace {

const QString busService = QStringLiteral("org.a11y.Bus");
const QString busPath = QStringLiteral("/org/a11y/bus");
const QString statusInterface = QStringLiteral("org.a11y.Status");

}  // namespace

std::optional<QString> AtspiBus::address(std::chrono::milliseconds timeout) {
    // An address handed to us by the environment wins, as for every other accessibility client.
    const QString fromEnvironment = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    if (!BlockingCall::permitted("the accessibility bus address (org.a11y.Bus.GetAddress)")) {
        return std::nullopt;
    }
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected()) {
        qCWarning(lcAccessibility, "no D-Bus session bus: the accessibility bus cannot be found");
        return std::nullopt;
    }
    const QDBusMessage call =
        QDBusMessage::createMethodCall(busService, busPath, busService, QStringLiteral("GetAddress"));
    const QDBusReply<QString> reply = session.call(call, QDBus::Block, int(timeout.count()));
    if (!reply.isValid() || reply.value().isEmpty()) {
        qCWarning(lcAccessibility, "the accessibility bus launcher (org.a11y.Bus) gave no address: %s",
                  qUtf8Printable(reply.error().message()));
        return std::nullopt;
    }
    return reply.value();
}

std::optional<QDBusConnection> AtspiBus::connection(const QString& name) {
    registerTypes();
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    {
        QDBusConnection existing(name);
        if (existing.isConnected()) {
            return existing;
        }
    }
    const std::optional<QString> busAddress = address();
    if (!busAddress) {
        return std::nullopt;
    }
    QDBusConnection::disconnectFromBus(name);  // a dead connection of that name would be handed back again
    QDBusConnection connection = QDBusConnection::connectToBus(*busAddress, name);
    if (!connection.isConnected()) {
        qCWarning(lcAccessibility, "cannot connect to the accessibility bus at %s: %s",
                  qUtf8Printable(*busAddress), qUtf8Printable(connection.lastError().message()));
        return std::nullopt;
    }
    return connection;
}

std::optional<bool> AtspiBus::isEnabled(std::chrono::milliseconds timeout) {
    if (!BlockingCall::permitted("the accessibility switch (org.a11y.Status.IsEnabled)")) {
        return std::nullopt;
    }
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected()) {
        return std::nullopt;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(busService, busPath, propertiesInterface, QStringLiteral("Get"));
    call << statusInterface << QStringLiteral("IsEnabled");
    const QDBusReply<QDBusVariant> reply = session.call(call, QDBus::Block, int(timeout.count()));
    if (!reply.isValid()) {
        return std::nullopt;
    }
    return reply.value().variant().toBool();
}

void AtspiBus::enable() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(busService, busPath, propertiesInterface, QStringLiteral("Set"));
    call << statusInterface << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(true));
    QDBusConnection::sessionBus().send(call);
}

}  // namespace cv::atspi

#include "platform/linux/dbus/BusDaemon.h"

namespace cv::dbus {

namespace {

bool isErrorNamed(const QDBusMessage& reply, QLatin1StringView first, QLatin1StringView second) {
    return reply.type() == QDBusMessage::ErrorMessage &&
           (reply.errorName() == first || reply.errorName() == second);
}

}  // namespace

QDBusMessage busDaemonCall(const QString& method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"), method);
    message.setArguments(arguments);
    return message;
}

bool isNoAnswer(const QDBusMessage& reply) {
    return isErrorNamed(reply, QLatin1StringView("org.freedesktop.DBus.Error.NoReply"),
                        QLatin1StringView("org.freedesktop.DBus.Error.Timeout"));
}

bool isUnowned(const QDBusMessage& reply) {
    return isErrorNamed(reply, QLatin1StringView("org.freedesktop.DBus.Error.ServiceUnknown"),
                        QLatin1StringView("org.freedesktop.DBus.Error.NameHasNoOwner"));
}

bool isUnknownPeer(const QDBusMessage& reply) {
    return isErrorNamed(reply, QLatin1StringView("org.freedesktop.DBus.Error.ServiceUnknown"),
                        QLatin1StringView("org.freedesktop.DBus.Error.UnknownObject"));
}

}  // namespace cv::dbus

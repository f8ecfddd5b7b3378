#include "platform/linux/dbus/BusDaemon.h"

#include <algorithm>
#include <initializer_list>

namespace cv::dbus {

namespace {

bool isErrorNamed(const QDBusMessage& reply, std::initializer_list<QLatin1StringView> names) {
    return reply.type() == QDBusMessage::ErrorMessage &&
           std::find(names.begin(), names.end(), reply.errorName()) != names.end();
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
    return isErrorNamed(reply, {QLatin1StringView("org.freedesktop.DBus.Error.NoReply"),
                                QLatin1StringView("org.freedesktop.DBus.Error.Timeout"),
                                QLatin1StringView("org.freedesktop.DBus.Error.TimedOut")});
}

bool isUnowned(const QDBusMessage& reply) {
    return isErrorNamed(reply, {QLatin1StringView("org.freedesktop.DBus.Error.ServiceUnknown"),
                                QLatin1StringView("org.freedesktop.DBus.Error.NameHasNoOwner")});
}

bool isUnknownPeer(const QDBusMessage& reply) {
    return isErrorNamed(reply, {QLatin1StringView("org.freedesktop.DBus.Error.ServiceUnknown"),
                                QLatin1StringView("org.freedesktop.DBus.Error.UnknownObject")});
}

bool isUndelivered(const QDBusMessage& reply) {
    return isUnowned(reply) ||
           isErrorNamed(reply, {QLatin1StringView("org.freedesktop.DBus.Error.Disconnected"),
                                QLatin1StringView("org.freedesktop.DBus.Error.NoServer")});
}

}  // namespace cv::dbus

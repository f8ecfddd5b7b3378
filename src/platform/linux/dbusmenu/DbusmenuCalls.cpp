#include "platform/linux/dbusmenu/DbusmenuCalls.h"

#include "platform/linux/dbus/BusDaemon.h"
#include "platform/linux/dbusmenu/DbusmenuLayout.h"
#include "util/BlockingCall.h"

#include <QDBusError>
#include <QDBusPendingCall>

#include <algorithm>

namespace cv::dbusmenu {

namespace {

using namespace std::chrono_literals;

}  // namespace

QDBusMessage methodCall(const QString& service, const QString& path, const QString& interface,
                        const QString& method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    message.setAutoStartService(false);
    return message;
}

QDBusMessage menuCall(const QString& service, const QString& path, const QString& method,
                      const QVariantList& arguments) {
    return methodCall(service, path, menuInterface, method, arguments);
}

QDBusMessage busCall(const QString& method, const QString& name) {
    return dbus::busDaemonCall(method, {name});
}

QDBusMessage blockingCall(QDBusConnection& bus, const QDBusMessage& message,
                          std::chrono::milliseconds timeout) {
    if (!BlockingCall::permitted("a com.canonical.dbusmenu call")) {
        return message.createErrorReply(QDBusError::NoReply, QStringLiteral("refused on the main thread"));
    }
    return bus.call(message, QDBus::Block, int(std::max<qint64>(1, timeout.count())));
}

bool isAnswer(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool isTimeout(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ErrorMessage) {
        return false;
    }
    const QDBusError::ErrorType type = QDBusError(reply).type();
    return type == QDBusError::NoReply || type == QDBusError::Timeout || type == QDBusError::TimedOut;
}

bool isGone(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ErrorMessage) {
        return false;
    }
    if (dbus::isUnowned(reply)) {
        return true;
    }
    switch (QDBusError(reply).type()) {
        case QDBusError::UnknownObject:
        case QDBusError::UnknownInterface:
        case QDBusError::UnknownMethod:
        case QDBusError::Disconnected:
            return true;
        default:
            return false;
    }
}

bool isUnknownMethod(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ErrorMessage &&
           (QDBusError(reply).type() == QDBusError::UnknownMethod ||
            QDBusError(reply).type() == QDBusError::UnknownInterface);
}

AXError failureOf(const QDBusMessage& reply) {
    if (isTimeout(reply)) {
        return AXError::CannotComplete;
    }
    return isGone(reply) ? AXError::NoValue : AXError::Failure;
}

std::chrono::milliseconds within(const QDeadlineTimer& deadline, std::chrono::milliseconds callTimeout) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
    return std::max(1ms, std::min(left, callTimeout));
}

QList<QDBusMessage> callTogether(QDBusConnection& bus, const QList<QDBusMessage>& calls,
                                 std::chrono::milliseconds timeout) {
    if (!BlockingCall::permitted("com.canonical.dbusmenu calls")) {
        QList<QDBusMessage> refused;
        for (const QDBusMessage& call : calls) {
            refused.append(
                call.createErrorReply(QDBusError::NoReply, QStringLiteral("refused on the main thread")));
        }
        return refused;
    }
    QList<QDBusPendingCall> pending;
    pending.reserve(calls.size());
    for (const QDBusMessage& call : calls) {
        pending.append(bus.asyncCall(call, int(std::max<qint64>(1, timeout.count()))));
    }
    QList<QDBusMessage> replies;
    replies.reserve(calls.size());
    for (QDBusPendingCall& call : pending) {
        call.waitForFinished();
        replies.append(call.reply());
    }
    return replies;
}

}  // namespace cv::dbusmenu

#pragma once

#include "platform/linux/atspi/AtspiTypes.h"
#include "platform/linux/atspi/CallPipeline.h"
#include "platform/linux/atspi/SdBusMessages.h"
#include "util/BlockingCall.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QRect>

#include <chrono>
#include <optional>

namespace cv::atspi {

// Reading answers and making calls of the accessibility interface.

inline bool isReply(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

template <typename T>
std::optional<T> replyValue(const QDBusMessage& reply) {
    if (!isReply(reply)) {
        return std::nullopt;
    }
    QVariant value = reply.arguments().constFirst();
    if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();  // a property read
    }
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        return qdbus_cast<T>(value.value<QDBusArgument>());
    }
    if (value.metaType() != QMetaType::fromType<T>() && !value.canConvert<T>()) {
        return std::nullopt;
    }
    return value.value<T>();
}

// GetExtents' answer, (x, y, width, height): whether it covers any area; none when it is no such answer.
inline std::optional<bool> extentsHaveArea(const QDBusMessage& reply) {
    if (isReply(reply) && reply.arguments().constFirst().metaType() == QMetaType::fromType<QRect>()) {
        const QRect extents = reply.arguments().constFirst().toRect();
        return extents.width() > 0 && extents.height() > 0;  // from sd-bus
    }
    if (!isReply(reply) || reply.signature() != QLatin1String("(iiii)")) {
        return std::nullopt;
    }
    const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
    int x = 0, y = 0, width = 0, height = 0;
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    return width > 0 && height > 0;
}

// GetRelationSet's answer, a(ua(so)): each relation's type and targets; empty when it is no such answer.
inline RelationList relationsOf(const QDBusMessage& reply) {
    if (isReply(reply) && reply.arguments().constFirst().metaType() == QMetaType::fromType<RelationList>()) {
        return reply.arguments().constFirst().value<RelationList>();  // from sd-bus
    }
    RelationList relations;
    if (!isReply(reply) || reply.signature() != QLatin1String("a(ua(so))")) {
        return relations;
    }
    const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        quint32 type = 0;
        QList<ObjectRef> targets;
        argument.beginStructure();
        argument >> type >> targets;
        argument.endStructure();
        relations.append({type, targets});
    }
    argument.endArray();
    return relations;
}

// One call, waited for at most `timeout`; refused on the main thread (the refusal reads as no reply).
inline QDBusMessage blockingCall(QDBusConnection& connection, const QDBusMessage& message,
                                 std::chrono::milliseconds timeout) {
    if (!BlockingCall::permitted("an accessibility call")) {
        return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
                                        QStringLiteral("refused on the main thread"));
    }
    return connection.call(message, QDBus::Block, int(timeout.count()));
}

inline QDBusMessage accessibleCall(const ObjectRef& ref, const QString& method,
                                   const QVariantList& arguments = {}) {
    return CallPipeline::methodCall(ref.service, ref.path.path(), accessibleInterface, method, arguments);
}

inline QDBusMessage propertyCall(const ObjectRef& ref, const QString& interface, const QString& property) {
    return CallPipeline::methodCall(ref.service, ref.path.path(), propertiesInterface, QStringLiteral("Get"),
                                    {interface, property});
}

}  // namespace cv::atspi

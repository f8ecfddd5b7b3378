#pragma once

#include "platform/linux/atspi/AtspiTypes.h"

#include <QDBusMessage>
#include <QList>

#include <utility>

struct sd_bus;
struct sd_bus_message;

namespace cv::atspi {

// GetRelationSet's answer, a(ua(so)), as an sd-bus reply hands it on: each relation's type and targets.
using RelationList = QList<std::pair<quint32, QList<ObjectRef>>>;

// Between the messages of the accessibility calls (QDBusMessage, what every reader takes apart) and sd-bus's.

// `call` as an sd-bus method call that starts no service; null when one of its arguments is of a type no
// accessibility call takes (string, unsigned and signed 32-bit, boolean).
sd_bus_message* sdBusMethodCall(sd_bus* bus, const QDBusMessage& call);

// The answer to `call`, as replyValue and the answer readers take it: the values typed as QtDBus gives them
// (string, object path, 32-bit integers, boolean, ObjectRef, and arrays of them, QDBusVariant around a
// property), an (iiii) as a QRect, an a(ua(so)) as a RelationList. An error stays the error; an answer of a
// shape that no call of a read gets reads as an error (org.freedesktop.DBus.Error.InvalidSignature).
QDBusMessage qtReply(const QDBusMessage& call, sd_bus_message* reply);

}  // namespace cv::atspi

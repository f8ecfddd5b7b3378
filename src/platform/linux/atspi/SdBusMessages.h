#pragma once

#include "platform/linux/atspi/AtspiTypes.h"

#include <QDBusMessage>
#include <QList>

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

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

// Objects, each with its identity (ObjectRef::identity).
using IdentifiedRefs = std::vector<std::pair<ObjectRef, QByteArray>>;

// An answer of signature a(so) (GetChildren's) as IdentifiedRefs, the objects' bus names shared; none when
// the answer has another signature (an error's too) or breaks off, the answer then left to be read from its
// start.
std::optional<IdentifiedRefs> readIdentifiedRefs(sd_bus_message* reply);

// Whether `reply` is an error (a timeout's too).
bool isErrorReply(sd_bus_message* reply);

// One object of the answer to Cache.GetItems, a((so)(so)(so)iiassusau), as sd-bus holds it: the texts and
// states point into the message, valid while it is read. Interfaces and description are left out.
struct CacheItemView {
    const char* service = nullptr;
    const char* path = nullptr;
    const char* parentService = nullptr;
    const char* parentPath = nullptr;
    qint32 index = 0;
    qint32 childCount = 0;
    const char* name = nullptr;
    quint32 role = 0;
    const quint32* states = nullptr;
    size_t stateCount = 0;
};

// Hands each object of a GetItems answer to `each`, in the answer's order; false when the answer is an error
// or of another shape (an older toolkit's), or breaks off (what was handed over stands).
template <typename Each>
bool readCacheItems(sd_bus_message* reply, Each&& each);
bool readCacheItems(sd_bus_message* reply, void (*each)(const CacheItemView&, void*), void* context);

template <typename Each>
bool readCacheItems(sd_bus_message* reply, Each&& each) {
    return readCacheItems(
        reply,
        [](const CacheItemView& item, void* context) {
            (*static_cast<std::remove_reference_t<Each>*>(context))(item);
        },
        &each);
}

}  // namespace cv::atspi

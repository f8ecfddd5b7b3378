#pragma once

#include "platform/Accessibility.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QVariantList>

#include <chrono>

namespace cv::dbusmenu {

// The calls of the dbusmenu backend, and what their answers mean.

// A method call that goes only to a running peer: none starts a service by bus activation (a registrar
// started so would change how applications draw their menus).
QDBusMessage methodCall(const QString& service, const QString& path, const QString& interface,
                        const QString& method, const QVariantList& arguments = {});
// A call of com.canonical.dbusmenu.
QDBusMessage menuCall(const QString& service, const QString& path, const QString& method,
                      const QVariantList& arguments = {});
// A call of the bus itself (org.freedesktop.DBus) about `name`.
QDBusMessage busCall(const QString& method, const QString& name);

// One call, waited for at most `timeout`; refused on the main thread (the refusal reads as no reply).
QDBusMessage blockingCall(QDBusConnection& bus, const QDBusMessage& message,
                          std::chrono::milliseconds timeout);
// Calls sent together, then each waited for at most `timeout`: as many answers as calls. Refused on the
// main thread as one call is.
QList<QDBusMessage> callTogether(QDBusConnection& bus, const QList<QDBusMessage>& calls,
                                 std::chrono::milliseconds timeout);

bool isAnswer(const QDBusMessage& reply);
bool isTimeout(const QDBusMessage& reply);        // no answer in time
bool isGone(const QDBusMessage& reply);           // the peer, or the object asked about, is not there
bool isUnknownMethod(const QDBusMessage& reply);  // the peer has no such method
// CannotComplete for no answer in time, NoValue for a peer or object that is not there, else Failure.
AXError failureOf(const QDBusMessage& reply);

// The wait for one call: `callTimeout`, or less where the deadline comes first (at least a millisecond).
std::chrono::milliseconds within(const QDeadlineTimer& deadline, std::chrono::milliseconds callTimeout);

}  // namespace cv::dbusmenu

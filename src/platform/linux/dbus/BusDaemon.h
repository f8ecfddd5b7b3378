#pragma once

#include <QDBusMessage>
#include <QString>
#include <QVariantList>

namespace cv::dbus {

// What every bus backend asks a bus in the same words: the bus daemon itself, and what a failed call's
// reply says.

// A method call of the bus daemon (org.freedesktop.DBus), which answers on every bus: names, their owners
// and processes, and, being answered in the order calls came, a marker that earlier calls have left.
QDBusMessage busDaemonCall(const QString& method, const QVariantList& arguments = {});

// Whether `reply` is the error of a call its peer did not answer in time (NoReply; Timeout and TimedOut, as
// GDBus and others name it).
bool isNoAnswer(const QDBusMessage& reply);

// Whether `reply` is the error of a call to a name nobody owns: ServiceUnknown, or NameHasNoOwner, which the
// bus daemon answers for a unique name (as when the peer has left the bus).
bool isUnowned(const QDBusMessage& reply);

// Whether `reply` is the error of a call whose peer or object is not there (ServiceUnknown, UnknownObject).
bool isUnknownPeer(const QDBusMessage& reply);

// Whether `reply` is the error of a call the bus could not deliver: isUnowned, or no connection to the bus
// (Disconnected, NoServer).
bool isUndelivered(const QDBusMessage& reply);

}  // namespace cv::dbus

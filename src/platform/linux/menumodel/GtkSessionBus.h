#pragma once

#include "platform/linux/menumodel/GtkMenuAddress.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

#include <sys/types.h>

namespace cv::gtkmenu {

inline const QString menusInterface = QStringLiteral("org.gtk.Menus");
inline const QString actionsInterface = QStringLiteral("org.gtk.Actions");

// The session bus connection of the GTK menu source, its own beside the program's other session-bus uses:
// answers that come late (an Activate answered once a dialog closes) land there. Made on first use, shared
// by every thread.
QDBusConnection menuBusConnection();
const QString& menuBusConnectionName();

QDBusMessage methodCall(const QString& service, const QString& path, const QString& interface,
                        const QString& method, const QVariantList& arguments = {});

// One call, waited for at most `timeout`; refused on the main thread (the refusal reads as no reply).
QDBusMessage callAndWait(QDBusConnection& connection, const QDBusMessage& message,
                         std::chrono::milliseconds timeout);

// Calls sent at once and waited for together: the whole batch costs one round trip. Refused on the main
// thread (every answer then reads as no reply).
QList<QDBusMessage> callAllAndWait(QDBusConnection& connection, const QList<QDBusMessage>& messages,
                                   std::chrono::milliseconds timeout);

// The process of the connection that owns `name` (GetConnectionUnixProcessID); none when the bus does not
// say.
std::optional<pid_t> ownerProcess(QDBusConnection& connection, const QString& name,
                                  std::chrono::milliseconds timeout);

// Whether the answer is an error of the application itself, not of the bus or of waiting.
bool isApplicationError(const QDBusMessage& reply);

// Where the process `pid` exports a menu bar on the session bus, found without a window to say it (a native
// Wayland client), among the connections of that process:
//  - at the object path of a GtkApplication's id ("/" + id with '.' → '/' and '-' → '_'): the menus at
//    <path>/menus/menubar (and appmenu), the window actions at <path>/window/<n>, the highest n (GTK numbers
//    an application's windows from 1, the newest highest). The ids tried are the well-known names the
//    process owns (a unique GtkApplication owns its id) and `applicationId` when given;
//  - else at any object ".../menus/menubar" found by a walk of the objects of all its connections at once
//    (a non-unique GtkApplication; LibreOffice's /org/libreoffice/window/<n>/menus/menubar, its actions at
//    /org/libreoffice/window/<n>): of several, the highest-numbered that holds a menu.
// Bounded: a few hundred calls at most, each waited for briefly (a connection that answers nothing costs
// one short wait), all before `deadline`.
std::optional<GtkMenuAddress> findOnBus(QDBusConnection& connection, pid_t pid,
                                        const std::optional<QString>& applicationId, QDeadlineTimer deadline);

// GApplication's object path of an application id: "/" + id, '.' → '/', '-' → '_'; empty when the id is
// no valid application id.
QString applicationObjectPath(const QString& applicationId);

}  // namespace cv::gtkmenu

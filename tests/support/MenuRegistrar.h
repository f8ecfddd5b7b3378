#pragma once

#include "menu/MenuItem.h"
#include "menu/MenuTreeItems.h"
#include "platform/linux/dbusmenu/DbusmenuSource.h"
#include "support/LaunchedApplication.h"

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>

#include <chrono>
#include <future>
#include <tuple>

namespace cv::testing {

// Runs `work` on a thread of its own and returns its result: the main thread never waits on the bus.
template <typename Work>
auto onWorkerThread(Work work) {
    return std::async(std::launch::async, std::move(work)).get();
}

// Runs the event loop until the application has printed `line` on its standard output.
inline bool waitForOutputLine(LaunchedApplication& app, const QByteArray& line,
                              std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    QByteArray output;
    return LaunchedApplication::waitFor(
        [&] {
            output += app.process().readAllStandardOutput();
            return output.contains(line + '\n');
        },
        timeout);
}

// Our test registrar (tests/fixtures/menu_registrar.py), stopped when this goes.
class MenuRegistrar {
public:
    explicit MenuRegistrar(const QStringList& arguments = {})
        : process_(QStringLiteral("/usr/bin/python3"),
                   QStringList{QStringLiteral(CINDERVAULT_MENU_REGISTRAR_PATH)} + arguments) {}
    // Once it owns its name.
    bool ready() { return waitForOutputLine(process_, "ready"); }
    pid_t pid() const { return process_.pid(); }

private:
    LaunchedApplication process_;
};

inline const QString registrarName = QStringLiteral("com.canonical.AppMenu.Registrar");

// A call on the session bus that starts no service, off the main thread.
inline QDBusMessage sessionCall(const QString& service, const QString& path, const QString& interface,
                                const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    call.setAutoStartService(false);
    return onWorkerThread([call] { return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000); });
}

inline bool nameHasOwner(const QString& name) {
    const QDBusMessage reply =
        sessionCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"), {name});
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

// The registrar's list: (window, service, path).
inline QList<std::tuple<quint32, QString, QString>> registrations() {
    const QDBusMessage reply = sessionCall(registrarName, QStringLiteral("/com/canonical/AppMenu/Registrar"),
                                           registrarName, QStringLiteral("GetMenus"));
    QList<std::tuple<quint32, QString, QString>> list;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return list;
    }
    const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        quint32 window = 0;
        QString service;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> window >> service >> path;
        argument.endStructure();
        list.append({window, service, path.path()});
    }
    argument.endArray();
    return list;
}

// The process of a service on the session bus; 0 when nobody owns it.
inline pid_t ownerOf(const QString& service) {
    const QDBusMessage reply = sessionCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"), {service});
    return reply.type() == QDBusMessage::ReplyMessage ? pid_t(reply.arguments().value(0).toUInt()) : 0;
}

inline RunningApplication applicationOf(pid_t pid) {
    return RunningApplication{pid, QStringLiteral("App"), std::nullopt};
}

// The source's read of a process, off the main thread.
inline std::variant<MenuTree, AXError> readTree(DbusmenuSource& source, pid_t pid) {
    return onWorkerThread([&] { return source.readMenuTree(applicationOf(pid)); });
}

// The items of a read, as the reader makes them; none for a read that failed.
inline MenuTreeItems itemsOf(const std::variant<MenuTree, AXError>& read, pid_t pid) {
    const MenuTree* tree = std::get_if<MenuTree>(&read);
    return tree ? MenuTreeItems::of(*tree, applicationOf(pid), {0, platform::shortcutStyle})
                : MenuTreeItems{};
}

inline const MenuItem* itemAt(const QList<MenuItem>& items, const QString& pathKey) {
    for (const MenuItem& item : items) {
        if (item.pathKey() == pathKey) {
            return &item;
        }
    }
    return nullptr;
}

}  // namespace cv::testing

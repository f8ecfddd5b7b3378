#include "platform/linux/menumodel/GtkSessionBus.h"

#include "platform/linux/dbus/BusDaemon.h"
#include "platform/linux/menumodel/GtkMenuModel.h"

#include "util/BlockingCall.h"
#include "util/Logging.h"

#include <QDBusPendingCall>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>

namespace cv::gtkmenu {

namespace {

const QString introspectable = QStringLiteral("org.freedesktop.DBus.Introspectable");

// Bounds of the search among the bus's names and one process's objects.
constexpr qsizetype maximumNames = 4096;
constexpr qsizetype maximumObjects = 256;
constexpr int maximumObjectDepth = 12;
constexpr qsizetype maximumMenuBars = 16;
constexpr std::chrono::milliseconds introspectionTimeout{500};

std::chrono::milliseconds remaining(const QDeadlineTimer& deadline) {
    return std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime()));
}

struct Introspection {
    bool answered = false;
    QStringList children;
    QStringList interfaces;
};

Introspection parseIntrospection(const QDBusMessage& reply) {
    Introspection result;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("s")) {
        return result;
    }
    result.answered = true;
    QXmlStreamReader xml(reply.arguments().constFirst().toString());
    int depth = 0;
    while (!xml.atEnd() && result.children.size() < maximumObjects) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2 && xml.name() == QLatin1String("node")) {
                const QString name = xml.attributes().value(QLatin1String("name")).toString();
                if (!name.isEmpty() && !name.contains(QLatin1Char('/'))) {
                    result.children.append(name);
                }
            } else if (depth == 2 && xml.name() == QLatin1String("interface")) {
                result.interfaces.append(xml.attributes().value(QLatin1String("name")).toString());
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return result;
}

QString childPath(const QString& parent, const QString& child) {
    return parent == QLatin1String("/") ? parent + child : parent + QLatin1Char('/') + child;
}

// An object of one of the process's connections.
struct ObjectAt {
    QString service;
    QString path;
};

QList<Introspection> introspectAll(QDBusConnection& connection, const QList<ObjectAt>& objects,
                                   const QDeadlineTimer& deadline) {
    QList<QDBusMessage> calls;
    for (const ObjectAt& object : objects) {
        calls.append(methodCall(object.service, object.path, introspectable, QStringLiteral("Introspect")));
    }
    QList<Introspection> results;
    // A connection that does not answer (one no thread of the application serves) costs one short wait.
    for (const QDBusMessage& reply :
         callAllAndWait(connection, calls, std::min(remaining(deadline), introspectionTimeout))) {
        results.append(parseIntrospection(reply));
    }
    return results;
}

// The number a window's path ends with ("/window/3", "/window/6291573"); -1 when none.
qint64 trailingNumber(const QString& path) {
    bool ok = false;
    const qint64 number = path.section(QLatin1Char('/'), -1).toLongLong(&ok);
    return ok ? number : -1;
}

QString newest(const QStringList& paths) {
    QString best;
    for (const QString& path : paths) {
        if (best.isEmpty() || trailingNumber(path) > trailingNumber(best)) {
            best = path;
        }
    }
    return best;
}

// A GtkApplication's model at `base`: <base>/menus/{menubar,appmenu}, windows at <base>/window/<n>.
std::optional<GtkMenuAddress> applicationAt(QDBusConnection& connection, const QString& service,
                                            const QString& base, const QDeadlineTimer& deadline) {
    const QList<Introspection> found = introspectAll(
        connection, {{service, base + QStringLiteral("/menus")}, {service, base + QStringLiteral("/window")}},
        deadline);
    if (found.size() != 2 || !found[0].answered) {
        return std::nullopt;
    }
    GtkMenuAddress address{service, {}, {}, base, {}};
    if (found[0].children.contains(QLatin1String("menubar"))) {
        address.menubarPath = base + QStringLiteral("/menus/menubar");
    }
    if (found[0].children.contains(QLatin1String("appmenu"))) {
        address.appMenuPath = base + QStringLiteral("/menus/appmenu");
    }
    QStringList windows;
    for (const QString& child : found[1].children) {
        windows.append(base + QStringLiteral("/window/") + child);
    }
    address.windowPath = newest(windows);
    return address.hasMenus() ? std::optional(address) : std::nullopt;
}

// The objects ".../menus/menubar" of the connections, by a walk of their objects, all connections at once.
QList<ObjectAt> menuBarsOf(QDBusConnection& connection, const QStringList& services,
                           const QDeadlineTimer& deadline) {
    QList<ObjectAt> level;
    for (const QString& service : services) {
        level.append({service, QStringLiteral("/")});
    }
    QList<ObjectAt> menubars;
    qsizetype asked = 0;
    for (int depth = 0; depth < maximumObjectDepth && !level.isEmpty() && !deadline.hasExpired(); ++depth) {
        asked += level.size();
        const QList<Introspection> found = introspectAll(connection, level, deadline);
        QList<ObjectAt> next;
        for (qsizetype i = 0; i < found.size(); ++i) {
            const ObjectAt& object = level[i];
            if (object.path.endsWith(QLatin1String("/menus/menubar")) &&
                found[i].interfaces.contains(menusInterface)) {
                menubars.append(object);
            }
            for (const QString& child : found[i].children) {
                if (asked + next.size() < maximumObjects) {
                    next.append({object.service, childPath(object.path, child)});
                }
            }
        }
        level = next;
    }
    return menubars;
}

// Of the menu bars found, the one to read, with the objects of its actions.
std::optional<GtkMenuAddress> chooseMenuBar(QDBusConnection& connection, QList<ObjectAt> menubars,
                                            const QDeadlineTimer& deadline) {
    const QString suffix = QStringLiteral("/menus/menubar");
    // Of several windows' menu bars, the newest window's that holds any menu (LibreOffice keeps an empty
    // model for a window it no longer shows; on Wayland its windows' numbers say nothing of their age).
    std::sort(menubars.begin(), menubars.end(), [&](const ObjectAt& a, const ObjectAt& b) {
        return trailingNumber(a.path.chopped(suffix.size())) > trailingNumber(b.path.chopped(suffix.size()));
    });
    menubars = menubars.mid(0, maximumMenuBars);
    QList<QDBusMessage> starts;
    for (const ObjectAt& menubar : menubars) {
        starts.append(methodCall(menubar.service, menubar.path, menusInterface, QStringLiteral("Start"),
                                 {QVariant::fromValue(QList<quint32>{0})}));
    }
    const QList<QDBusMessage> roots = callAllAndWait(connection, starts, remaining(deadline));
    std::optional<ObjectAt> chosen;
    for (qsizetype i = 0; i < menubars.size(); ++i) {
        connection.send(methodCall(menubars[i].service, menubars[i].path, menusInterface,
                                   QStringLiteral("End"), {QVariant::fromValue(QList<quint32>{0})}));
        ModelMenus menus;
        qsizetype budget = 1;
        bool truncated = false;
        if (!chosen && addStartReply(roots[i], menus, budget, truncated) && !menus.value({0, 0}).isEmpty()) {
            chosen = menubars[i];
        }
    }
    if (!chosen) {
        return std::nullopt;
    }
    const QString& service = chosen->service;
    const QString owner = chosen->path.chopped(suffix.size());
    if (std::optional<GtkMenuAddress> application = applicationAt(connection, service, owner, deadline);
        application && !application->windowPath.isEmpty()) {
        return application;
    }
    GtkMenuAddress address{service, owner + QStringLiteral("/menus/menubar"), {}, {}, owner};
    // LibreOffice's windows live under its application's object: /org/libreoffice/window/<n>.
    if (owner.section(QLatin1Char('/'), -2, -2) == QLatin1String("window")) {
        address.applicationPath = owner.section(QLatin1Char('/'), 0, -3);
    }
    return address;
}

}  // namespace

QDBusConnection menuBusConnection() {
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, menuBusConnectionName());
}

const QString& menuBusConnectionName() {
    static const QString name = QStringLiteral("cindervault-gtk-menus");
    return name;
}

QDBusMessage methodCall(const QString& service, const QString& path, const QString& interface,
                        const QString& method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    message.setAutoStartService(false);  // an application that is gone is not started again
    return message;
}

QDBusMessage callAndWait(QDBusConnection& connection, const QDBusMessage& message,
                         std::chrono::milliseconds timeout) {
    if (!BlockingCall::permitted("a GTK menu model call")) {
        return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
                                        QStringLiteral("refused on the main thread"));
    }
    return connection.call(message, QDBus::Block, int(timeout.count()));
}

QList<QDBusMessage> callAllAndWait(QDBusConnection& connection, const QList<QDBusMessage>& messages,
                                   std::chrono::milliseconds timeout) {
    QList<QDBusMessage> replies;
    if (!BlockingCall::permitted("GTK menu model calls")) {
        for (const QDBusMessage& message : messages) {
            replies.append(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
                                                    QStringLiteral("refused on the main thread")));
        }
        return replies;
    }
    QList<QDBusPendingCall> pending;
    pending.reserve(messages.size());
    for (const QDBusMessage& message : messages) {
        pending.append(connection.asyncCall(message, int(timeout.count())));
    }
    for (QDBusPendingCall& call : pending) {
        call.waitForFinished();  // each within the timeout, which runs for all of them at once
        replies.append(call.reply());
    }
    return replies;
}

std::optional<pid_t> ownerProcess(QDBusConnection& connection, const QString& name,
                                  std::chrono::milliseconds timeout) {
    const QDBusMessage reply = callAndWait(
        connection, dbus::busDaemonCall(QStringLiteral("GetConnectionUnixProcessID"), {name}), timeout);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("u")) {
        return std::nullopt;
    }
    return pid_t(reply.arguments().constFirst().toUInt());
}

bool isApplicationError(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ErrorMessage && !dbus::isNoAnswer(reply) &&
           !dbus::isUndelivered(reply);
}

QString applicationObjectPath(const QString& applicationId) {
    // g_application_id_is_valid, in short: elements of [A-Za-z0-9_-], at least two, none starting with a
    // digit.
    static const QRegularExpression valid(
        QStringLiteral("^[A-Za-z_-][A-Za-z0-9_-]*(\\.[A-Za-z_-][A-Za-z0-9_-]*)+$"));
    if (applicationId.size() > 255 || !valid.match(applicationId).hasMatch()) {
        return {};
    }
    QString path = QLatin1Char('/') + applicationId;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    path.replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

std::optional<GtkMenuAddress> findOnBus(QDBusConnection& connection, pid_t pid,
                                        const std::optional<QString>& applicationId,
                                        QDeadlineTimer deadline) {
    const QDBusMessage listed =
        callAndWait(connection, dbus::busDaemonCall(QStringLiteral("ListNames")), remaining(deadline));
    if (listed.type() != QDBusMessage::ReplyMessage || listed.signature() != QLatin1String("as")) {
        return std::nullopt;
    }
    const QStringList names = listed.arguments().constFirst().toStringList().mid(0, maximumNames);
    QList<QDBusMessage> calls;
    for (const QString& name : names) {
        calls.append(dbus::busDaemonCall(name.startsWith(QLatin1Char(':'))
                                             ? QStringLiteral("GetConnectionUnixProcessID")
                                             : QStringLiteral("GetNameOwner"),
                                         {name}));
    }
    const QList<QDBusMessage> answers = callAllAndWait(connection, calls, remaining(deadline));
    QStringList connections;         // the process's unique names
    QHash<QString, QString> owners;  // well-known name → unique name
    for (qsizetype i = 0; i < names.size() && i < answers.size(); ++i) {
        const QDBusMessage& answer = answers[i];
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) {
            continue;
        }
        if (names[i].startsWith(QLatin1Char(':'))) {
            if (answer.signature() == QLatin1String("u") &&
                pid_t(answer.arguments().constFirst().toUInt()) == pid) {
                connections.append(names[i]);
            }
        } else if (answer.signature() == QLatin1String("s")) {
            owners.insert(names[i], answer.arguments().constFirst().toString());
        }
    }
    std::sort(connections.begin(), connections.end());
    for (const QString& unique : connections) {
        QStringList ids;
        for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
            if (it.value() == unique) {
                ids.append(it.key());
            }
        }
        if (applicationId && !ids.contains(*applicationId)) {
            ids.append(*applicationId);
        }
        for (const QString& id : ids) {
            const QString base = applicationObjectPath(id);
            if (base.isEmpty()) {
                continue;
            }
            if (std::optional<GtkMenuAddress> address = applicationAt(connection, unique, base, deadline)) {
                qCDebug(lcMenu) << "GTK menus of pid" << pid << "at" << unique << base << "(application id)";
                return address;
            }
        }
    }
    if (connections.isEmpty()) {
        return std::nullopt;
    }
    std::optional<GtkMenuAddress> address =
        chooseMenuBar(connection, menuBarsOf(connection, connections, deadline), deadline);
    if (address) {
        qCDebug(lcMenu) << "GTK menus of pid" << pid << "at" << address->busName << address->menubarPath;
    }
    return address;
}

}  // namespace cv::gtkmenu

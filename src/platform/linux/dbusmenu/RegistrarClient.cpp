#include "platform/linux/dbusmenu/RegistrarClient.h"

#include "platform/linux/dbus/BusDaemon.h"
#include "platform/linux/dbusmenu/DbusmenuCalls.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>

namespace cv::dbusmenu {

namespace {

const QString registrarService = QStringLiteral("com.canonical.AppMenu.Registrar");
const QString registrarPath = QStringLiteral("/com/canonical/AppMenu/Registrar");

QDBusMessage registrarCall(const QString& method, const QVariantList& arguments = {}) {
    return methodCall(registrarService, registrarPath, registrarService, method, arguments);
}

}  // namespace

std::optional<QList<RegistrarClient::Registration>> RegistrarClient::registrations(AXError& failure) {
    const QDBusMessage reply =
        blockingCall(bus_, registrarCall(QStringLiteral("GetMenus")), limits_.callTimeout);
    if (!isAnswer(reply) || reply.arguments().isEmpty() ||
        reply.arguments().constFirst().metaType() != QMetaType::fromType<QDBusArgument>()) {
        failure = isTimeout(reply) ? AXError::CannotComplete : AXError::NoValue;
        return std::nullopt;
    }
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    if (list.currentSignature() != QLatin1String("a(uso)")) {
        failure = AXError::Failure;
        return std::nullopt;
    }
    QList<Registration> found;
    list.beginArray();
    while (!list.atEnd() && found.size() < limits_.maximumRegistrations) {
        Registration registration;
        QDBusObjectPath path;
        list.beginStructure();
        list >> registration.window >> registration.service >> path;
        list.endStructure();
        registration.path = path.path();
        found.append(std::move(registration));
    }
    list.endArray();
    return found;
}

QList<std::optional<std::pair<QString, pid_t>>> RegistrarClient::owners(const QStringList& services) {
    // Unique names first: a well-known name could change hands between two questions, a unique one cannot.
    QList<QDBusMessage> ownerCalls;
    QList<qsizetype> asked;
    QStringList unique = services;
    for (qsizetype i = 0; i < services.size(); ++i) {
        if (!services[i].startsWith(QLatin1Char(':'))) {
            ownerCalls.append(busCall(QStringLiteral("GetNameOwner"), services[i]));
            asked.append(i);
        }
    }
    const QList<QDBusMessage> ownerReplies = callTogether(bus_, ownerCalls, limits_.callTimeout);
    for (qsizetype i = 0; i < asked.size(); ++i) {
        const QDBusMessage& reply = ownerReplies[i];
        unique[asked[i]] = isAnswer(reply) && !reply.arguments().isEmpty()
                               ? reply.arguments().constFirst().toString()
                               : QString();
    }
    QList<QDBusMessage> pidCalls;
    QList<qsizetype> resolved;
    for (qsizetype i = 0; i < unique.size(); ++i) {
        if (!unique[i].isEmpty()) {
            pidCalls.append(busCall(QStringLiteral("GetConnectionUnixProcessID"), unique[i]));
            resolved.append(i);
        }
    }
    const QList<QDBusMessage> pidReplies = callTogether(bus_, pidCalls, limits_.callTimeout);
    QList<std::optional<std::pair<QString, pid_t>>> result(services.size());
    for (qsizetype i = 0; i < resolved.size(); ++i) {
        const QDBusMessage& reply = pidReplies[i];
        if (!isAnswer(reply) || reply.arguments().isEmpty()) {
            continue;
        }
        bool ok = false;
        const uint pid = reply.arguments().constFirst().toUInt(&ok);
        if (ok && pid != 0) {
            result[resolved[i]] = std::pair(unique[resolved[i]], pid_t(pid));
        }
    }
    return result;
}

std::variant<std::optional<MenuAddress>, AXError> RegistrarClient::menuOfWindow(pid_t pid, quint32 window) {
    const QDBusMessage reply =
        blockingCall(bus_, registrarCall(QStringLiteral("GetMenuForWindow"), {window}), limits_.callTimeout);
    if (dbus::isUnowned(reply)) {
        return AXError::NoValue;  // no registrar runs
    }
    if (!isAnswer(reply) || reply.arguments().size() < 2) {
        return std::nullopt;  // none for that window, or the registrar did not say
    }
    const Registration registration{window, reply.arguments().at(0).toString(),
                                    reply.arguments().at(1).value<QDBusObjectPath>().path()};
    if (registration.service.isEmpty() || registration.path.isEmpty()) {
        return std::nullopt;
    }
    const QList<MenuAddress> owned = ownedBy(pid, {registration});
    return owned.isEmpty() ? std::nullopt : std::optional(owned.first());
}

std::variant<QList<MenuAddress>, AXError> RegistrarClient::listedMenusOf(pid_t pid) {
    AXError failure = AXError::NoValue;
    const std::optional<QList<Registration>> listed = registrations(failure);
    if (!listed) {
        return failure;
    }
    return ownedBy(pid, *listed);
}

QList<MenuAddress> RegistrarClient::ownedBy(pid_t pid, const QList<Registration>& registrations) {
    QStringList services;
    for (const Registration& registration : registrations) {
        if (!services.contains(registration.service)) {
            services.append(registration.service);
        }
    }
    const QList<std::optional<std::pair<QString, pid_t>>> owned = owners(services);
    QList<MenuAddress> menus;
    for (const Registration& registration : registrations) {
        const std::optional<std::pair<QString, pid_t>>& owner = owned[services.indexOf(registration.service)];
        if (!owner || owner->second != pid) {
            continue;  // another process's menus, or a name nobody owns
        }
        const MenuAddress menu{owner->first, registration.path};
        if (!menus.contains(menu)) {
            menus.append(menu);
        }
    }
    return menus;
}

QList<pid_t> RegistrarClient::processes() {
    AXError failure = AXError::NoValue;
    const std::optional<QList<Registration>> listed = registrations(failure);
    if (!listed) {
        return {};
    }
    QStringList services;
    for (const Registration& registration : *listed) {
        if (!services.contains(registration.service)) {
            services.append(registration.service);
        }
    }
    QList<pid_t> pids;
    for (const auto& owner : owners(services)) {
        if (owner && !pids.contains(owner->second)) {
            pids.append(owner->second);
        }
    }
    return pids;
}

}  // namespace cv::dbusmenu

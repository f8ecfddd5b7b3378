#include "platform/linux/xdg/PortalGlobalShortcuts.h"

#include "platform/linux/xdg/PortalRequest.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>
#include <QStandardPaths>

namespace cv {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

QString objectPathText(const QVariant& value) {
    // Portals 1.16 send session_handle as a string, though documented as an object path.
    return value.userType() == qMetaTypeId<QDBusObjectPath>() ? value.value<QDBusObjectPath>().path()
                                                              : value.toString();
}

QString refusal(uint code) {
    return code == 1 ? QStringLiteral("the user declined it")
                     : QStringLiteral("the portal ended the request (response %1)").arg(code);
}

}  // namespace

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

void registerPortalShortcutTypes() {
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
}

PortalGlobalShortcuts::PortalGlobalShortcuts(QString applicationId, QObject* parent)
    : DesktopShortcut(parent), applicationId_(std::move(applicationId)) {
    registerPortalShortcutTypes();
    // Qt D-Bus finds the slot's argument types by name, and this one's name is known only once registered.
    qRegisterMetaType<QDBusObjectPath>();
    QDBusConnection::sessionBus().connect(
        QString(), portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
        SLOT(portalActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
}

std::optional<QString> PortalGlobalShortcuts::kglobalaccelEntry(const QString& applicationId) {
    const QString found = QStandardPaths::locate(
        QStandardPaths::GenericDataLocation, QStringLiteral("kglobalaccel/%1.desktop").arg(applicationId));
    return found.isEmpty() ? std::nullopt : std::optional<QString>(found);
}

void PortalGlobalShortcuts::bind(const Request& request) {
    request_ = request;
    QDBusMessage get = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << shortcutsInterface << QStringLiteral("version");
    auto* pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (reply.isError()) {
            Q_EMIT failed(QStringLiteral("the desktop portal has no global shortcuts (%1)")
                              .arg(reply.error().message()));
            return;
        }
        const uint version = reply.value().variant().toUInt();
        if (version < 1) {
            Q_EMIT failed(
                QStringLiteral("the desktop portal's global shortcuts are of version %1").arg(version));
            return;
        }
        createSession();
    });
}

void PortalGlobalShortcuts::createSession() {
    QVariantMap options;
    options.insert(QStringLiteral("session_handle_token"), QStringLiteral("cindervault%1").arg(++nextToken_));
    request(QStringLiteral("CreateSession"), {}, options, [this](uint code, const QVariantMap& results) {
        if (code != 0) {
            Q_EMIT failed(QStringLiteral("no shortcut session: %1").arg(refusal(code)));
            return;
        }
        session_ = objectPathText(results.value(QStringLiteral("session_handle")));
        if (session_.isEmpty()) {
            Q_EMIT failed(QStringLiteral("the portal named no shortcut session"));
            return;
        }
        bindShortcut();
    });
}

void PortalGlobalShortcuts::bindShortcut() {
    PortalShortcut shortcut{request_.id, {}};
    shortcut.properties.insert(QStringLiteral("description"), request_.description);
    shortcut.properties.insert(QStringLiteral("preferred_trigger"), request_.preferredTrigger);
    const QList<QVariant> arguments{QVariant::fromValue(QDBusObjectPath(session_)),
                                    QVariant::fromValue(QList<PortalShortcut>{shortcut}), QString()};
    request(QStringLiteral("BindShortcuts"), arguments, {}, [this](uint code, const QVariantMap& results) {
        if (code != 0) {
            Q_EMIT failed(QStringLiteral("the shortcut was not bound: %1").arg(refusal(code)));
            return;
        }
        const auto answered = qdbus_cast<QList<PortalShortcut>>(results.value(QStringLiteral("shortcuts")));
        QString trigger;
        for (const PortalShortcut& each : answered) {
            if (each.id == request_.id) {
                trigger = each.properties.value(QStringLiteral("trigger_description")).toString();
            }
        }
        Q_EMIT bound(trigger);
    });
}

void PortalGlobalShortcuts::request(const QString& method, QList<QVariant> arguments, QVariantMap options,
                                    Answer answer) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString token = QStringLiteral("cindervault%1").arg(++nextToken_);
    options.insert(QStringLiteral("handle_token"), token);
    // Followed before the call, at the path the portal will give the request: its Response may come before
    // the call's reply does.
    auto* pending = new PortalRequest(std::move(answer), this);
    const QString sender = bus.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    pending->follow(QStringLiteral("%1/request/%2/%3").arg(portalPath, sender, token));

    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface, method);
    arguments.append(options);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, method, pending = QPointer<PortalRequest>(pending)](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *call;
                if (!pending) {
                    return;  // answered already
                }
                if (reply.isError()) {
                    pending->deleteLater();
                    Q_EMIT failed(QStringLiteral("%1 failed: %2").arg(method, reply.error().message()));
                    return;
                }
                if (reply.value().path() != pending->path()) {
                    pending->follow(reply.value().path());  // an older portal's own path
                }
            });
}

void PortalGlobalShortcuts::portalActivated(const QDBusObjectPath& session, const QString& id, qulonglong,
                                            const QVariantMap&) {
    if (!session_.isEmpty() && session.path() == session_) {
        Q_EMIT activated(id);
    }
}

}  // namespace cv

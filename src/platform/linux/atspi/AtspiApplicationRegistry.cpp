#include "platform/linux/atspi/AtspiApplicationRegistry.h"

#include "platform/linux/atspi/AtspiBusyApplications.h"
#include "platform/linux/atspi/AtspiCalls.h"
#include "platform/linux/atspi/AtspiMessages.h"
#include "platform/linux/dbus/BusDaemon.h"

#include "util/Logging.h"

namespace cv::atspi {

QList<ObjectRef> AtspiApplicationRegistry::registryApplications(QDBusConnection& bus) {
    const ObjectRef root{registryService, QDBusObjectPath(rootPath)};
    QList<ObjectRef> applications =
        replyValue<QList<ObjectRef>>(callNow(bus, accessibleCall(root, QStringLiteral("GetChildren"))))
            .value_or(QList<ObjectRef>{});
    applications.removeIf([](const ObjectRef& ref) { return ref.isNull(); });
    return applications;
}

QList<AtspiApplicationRegistry::RegisteredApplication> AtspiApplicationRegistry::registeredApplications(
    Names names) {
    std::optional<QDBusConnection> bus = readerConnection();
    if (!bus) {
        return {};
    }
    QList<RegisteredApplication> applications;
    for (const ObjectRef& ref : registryApplications(*bus)) {
        applications.append({ref, 0, {}});
    }
    CallPipeline pipeline(*bus, pipelineLimits);
    for (RegisteredApplication& app : applications) {
        {
            QMutexLocker lock(&pidsMutex_);
            app.pid = pidByService_.value(app.ref.service, 0);
        }
        if (app.pid == 0) {
            pipeline.call(
                dbus::busDaemonCall(QStringLiteral("GetConnectionUnixProcessID"), {app.ref.service}),
                [this, &app](const QDBusMessage& reply) {
                    app.pid = pid_t(replyValue<quint32>(reply).value_or(0));
                    QMutexLocker lock(&pidsMutex_);
                    pidByService_.insert(app.ref.service, app.pid);
                });
        }
        if (names == Names::Read) {
            pipeline.call(propertyCall(app.ref, accessibleInterface, QStringLiteral("Name")),
                          [&app](const QDBusMessage& reply) {
                              app.name = replyValue<QString>(reply).value_or(QString());
                          });
        }
    }
    pipeline.run(QDeadlineTimer(readDeadline));
    return applications;
}

std::optional<QString> AtspiApplicationRegistry::applicationName(pid_t pid) {
    std::optional<QDBusConnection> bus = readerConnection();
    for (const RegisteredApplication& registered : registeredApplications(Names::Skip)) {
        if (registered.pid == pid && pid != 0 && bus) {
            if (busy_.pressInProgress(registered.ref.service) ||
                busy_.recentlySilent(registered.ref.service)) {
                return std::nullopt;  // it would not answer now
            }
            const QDBusMessage reply =
                callNow(*bus, propertyCall(registered.ref, accessibleInterface, QStringLiteral("Name")),
                        probeTimeout);
            busy_.noteSilence(registered.ref.service, reply);
            const auto name = replyValue<QString>(reply);
            if (!name) {
                qCDebug(lcAccessibility, "pid %d gave no name: %s", int(pid),
                        qUtf8Printable(reply.errorMessage()));
            }
            return name && !name->isEmpty() ? name : std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace cv::atspi

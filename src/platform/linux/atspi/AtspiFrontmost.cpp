#include "platform/linux/atspi/AtspiFrontmost.h"

#include "platform/linux/atspi/AtspiCalls.h"
#include "platform/linux/atspi/AtspiMessages.h"
#include "platform/linux/atspi/CallPipeline.h"
#include "platform/linux/dbus/BusDaemon.h"
#include "platform/linux/system/ApplicationIdentity.h"

#include "util/BlockingCall.h"
#include "util/Logging.h"

#include <QDBusConnectionInterface>

#include <unistd.h>

namespace cv::atspi {

namespace {

bool isWindowRole(quint32 role) {
    return role == Role::dialog || role == Role::frame || role == Role::window;
}

// A well-known name that the process `pid` owns on the session bus: a GTK application's id is one.
std::optional<QString> sessionBusNameOf(pid_t pid) {
    if (!BlockingCall::permitted("the session bus's names (ListNames)")) {
        return std::nullopt;
    }
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected()) {
        return std::nullopt;
    }
    const std::optional<QStringList> names = replyValue<QStringList>(session.call(
        dbus::busDaemonCall(QStringLiteral("ListNames")), QDBus::Block, int(callTimeout.count())));
    std::optional<QString> found;
    CallPipeline pipeline(session, pipelineLimits);
    for (const QString& name : names.value_or(QStringList{})) {
        if (name.startsWith(u':') || name.startsWith(QLatin1String("org.freedesktop.")) ||
            !name.contains(u'.')) {
            continue;
        }
        pipeline.call(dbus::busDaemonCall(QStringLiteral("GetConnectionUnixProcessID"), {name}),
                      [&found, name, pid](const QDBusMessage& reply) {
                          if (!found && pid_t(replyValue<quint32>(reply).value_or(0)) == pid) {
                              found = name;
                          }
                      });
    }
    pipeline.run(QDeadlineTimer(readDeadline));
    return found;
}

}  // namespace

std::optional<ObjectRef> activeWindow(QDBusConnection& bus) {
    struct Window {
        ObjectRef ref;
        std::optional<quint32> role;
        QList<quint32> states;
    };
    std::list<Window> windows;  // stable addresses for the handlers
    CallPipeline pipeline(bus, pipelineLimits);
    const auto readChildren = [&](const ObjectRef& application) {
        pipeline.call(
            accessibleCall(application, QStringLiteral("GetChildren")), [&](const QDBusMessage& reply) {
                for (const ObjectRef& child :
                     replyValue<QList<ObjectRef>>(reply).value_or(QList<ObjectRef>{})) {
                    if (child.isNull()) {
                        continue;
                    }
                    Window& window = windows.emplace_back(Window{child, std::nullopt, {}});
                    pipeline.call(accessibleCall(child, QStringLiteral("GetRole")),
                                  [&window](const QDBusMessage& roleReply) {
                                      window.role = replyValue<quint32>(roleReply);
                                  });
                    pipeline.call(accessibleCall(child, QStringLiteral("GetState")),
                                  [&window](const QDBusMessage& stateReply) {
                                      window.states =
                                          replyValue<QList<quint32>>(stateReply).value_or(QList<quint32>{});
                                  });
                }
            });
    };
    pipeline.call(
        accessibleCall(ObjectRef{registryService, QDBusObjectPath(rootPath)}, QStringLiteral("GetChildren")),
        [&](const QDBusMessage& reply) {
            for (const ObjectRef& application :
                 replyValue<QList<ObjectRef>>(reply).value_or(QList<ObjectRef>{})) {
                if (!application.isNull()) {
                    readChildren(application);
                }
            }
        });
    if (!pipeline.run(QDeadlineTimer(readDeadline))) {
        qCDebug(lcAccessibility, "not every application told its windows in time");
    }
    std::optional<ObjectRef> active;
    for (const Window& window : windows) {
        if (window.role && isWindowRole(*window.role) && hasState(window.states, State::active)) {
            if (active) {
                qCDebug(lcAccessibility, "%s also claims to be active: %s taken",
                        qUtf8Printable(window.ref.service), qUtf8Printable(active->service));
                continue;
            }
            active = window.ref;
        }
    }
    return active;
}

std::optional<RunningApplication> describeApplication(QDBusConnection& bus, const QString& service) {
    const ObjectRef root{service, QDBusObjectPath(rootPath)};
    pid_t pid = 0;
    QString name;
    QString toolkit;
    CallPipeline pipeline(bus, pipelineLimits);
    pipeline.call(dbus::busDaemonCall(QStringLiteral("GetConnectionUnixProcessID"), {service}),
                  [&pid](const QDBusMessage& reply) { pid = pid_t(replyValue<quint32>(reply).value_or(0)); });
    // This program's own adaptor answers from its main thread, which may be waiting on this call.
    pipeline.call(
        propertyCall(root, accessibleInterface, QStringLiteral("Name")),
        [&name](const QDBusMessage& reply) { name = replyValue<QString>(reply).value_or(QString()); });
    pipeline.call(
        propertyCall(root, applicationInterface, QStringLiteral("ToolkitName")),
        [&toolkit](const QDBusMessage& reply) { toolkit = replyValue<QString>(reply).value_or(QString()); });
    pipeline.run(QDeadlineTimer(readDeadline));
    if (pid == 0) {
        qCDebug(lcAccessibility, "no process for %s", qUtf8Printable(service));
        return std::nullopt;
    }
    const std::optional<QString> sessionBusId =
        toolkit.compare(QLatin1String("GTK"), Qt::CaseInsensitive) == 0 ? sessionBusNameOf(pid)
                                                                        : std::nullopt;
    // Earlier versions went by the guess alone: counts may be stored under it.
    const std::optional<QString> former = applicationIdentifierGuess(sessionBusId, toolkit, name);
    const std::optional<QString> identifier =
        applicationIdentifierOf(pid, sessionBusId, applicationIdentifierGuess(std::nullopt, toolkit, name));
    return RunningApplication{pid, name.isEmpty() ? std::nullopt : std::optional(name), identifier,
                              former && former != identifier ? QStringList{*former} : QStringList()};
}

std::optional<QString> applicationIdentifierGuess(const std::optional<QString>& sessionBusId,
                                                  const QString& toolkitName, const QString& name) {
    if (sessionBusId) {
        return sessionBusId;
    }
    if (toolkitName.compare(QLatin1String("GTK"), Qt::CaseInsensitive) != 0 || name.isEmpty()) {
        return std::nullopt;
    }
    return name.left(1).toUpper() + name.mid(1);
}

}  // namespace cv::atspi

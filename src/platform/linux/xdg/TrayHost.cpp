#include "platform/linux/xdg/TrayHost.h"

#include "platform/linux/dbus/BusDaemon.h"

#include "util/BlockingCall.h"
#include "util/Logging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>

namespace cv {

TrayHost probeTrayHost(std::chrono::milliseconds timeout) {
    if (!BlockingCall::permitted("the tray host (org.kde.StatusNotifierWatcher)")) {
        return TrayHost::Silent;
    }
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected()) {
        return TrayHost::Absent;
    }
    const QDBusReply<bool> owned =
        session.call(dbus::busDaemonCall(QStringLiteral("NameHasOwner"), {QString(trayWatcherService)}),
                     QDBus::Block, int(timeout.count()));
    if (!owned.isValid() || !owned.value()) {
        return TrayHost::Absent;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(trayWatcherService, trayWatcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QString(trayWatcherService) << QStringLiteral("IsStatusNotifierHostRegistered");
    get.setAutoStartService(false);
    const QDBusMessage reply = session.call(get, QDBus::Block, int(timeout.count()));
    if (dbus::isNoAnswer(reply)) {
        qCWarning(lcApp, "the desktop's tray host does not answer: no tray icon this time");
        return TrayHost::Silent;
    }
    const QList<QVariant> arguments = reply.arguments();
    const bool registered = reply.type() == QDBusMessage::ReplyMessage && !arguments.isEmpty() &&
                            qvariant_cast<QDBusVariant>(arguments.first()).variant().toBool();
    return registered ? TrayHost::Registered : TrayHost::Unregistered;
}

}  // namespace cv

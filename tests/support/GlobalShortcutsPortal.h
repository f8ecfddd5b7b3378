#pragma once

#include "platform/linux/xdg/PortalGlobalShortcuts.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QTimer>

namespace cv::testing {

// The desktop portal's global shortcuts as xdg-desktop-portal 1.16 serves them, on a connection of its own
// to the session bus: each method answers with its request's path and then sends that request's Response
// (the session handle as a string, as 1.16 does), with the code the test chose for each step.
class GlobalShortcutsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
public:
    static inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");

    uint sessionAnswer = 0;
    uint bindAnswer = 0;
    QString session;  // the session created last
    QList<PortalShortcut> bound;
    int createdSessions = 0;

    GlobalShortcutsPortal() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name())) {
        registerPortalShortcutTypes();
    }
    ~GlobalShortcutsPortal() override {
        bus_.unregisterService(service);
        QDBusConnection::disconnectFromBus(name());
    }
    bool serve() {
        return bus_.registerObject(path, this,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) &&
               bus_.registerService(service);
    }
    uint version() const { return 1; }

    // The signal the portal sends for a press of shortcut `id` in session `inSession`.
    void press(const QString& id, const QString& inSession) {
        QDBusMessage signal = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(inSession)) << id << qulonglong(0) << QVariantMap();
        bus_.send(signal);
    }

public Q_SLOTS:
    QDBusObjectPath CreateSession(const QVariantMap& options) {
        ++createdSessions;
        session = pathFor(QStringLiteral("session"), options.value(QStringLiteral("session_handle_token")));
        return answer(options, sessionAnswer, {{QStringLiteral("session_handle"), session}});
    }
    QDBusObjectPath BindShortcuts(const QDBusObjectPath& inSession,
                                  const QList<cv::PortalShortcut>& shortcuts, const QString&,
                                  const QVariantMap& options) {
        if (inSession.path() != session) {
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such session"));
            return {};
        }
        bound = shortcuts;
        QList<PortalShortcut> described = shortcuts;
        for (PortalShortcut& each : described) {
            each.properties.insert(QStringLiteral("trigger_description"), QStringLiteral("Ctrl+Alt+Space"));
        }
        return answer(options, bindAnswer, {{QStringLiteral("shortcuts"), QVariant::fromValue(described)}});
    }

private:
    static QString name() { return QStringLiteral("global-shortcuts-portal"); }

    QString pathFor(const QString& kind, const QVariant& token) const {
        const QString sender = message().service().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
        return QStringLiteral("%1/%2/%3/%4").arg(path, kind, sender, token.toString());
    }
    // Replies with the request's path, then sends its Response from the event loop.
    QDBusObjectPath answer(const QVariantMap& options, uint code, const QVariantMap& results) {
        const QString request =
            pathFor(QStringLiteral("request"), options.value(QStringLiteral("handle_token")));
        QTimer::singleShot(0, this, [this, request, code, results] {
            QDBusMessage response = QDBusMessage::createSignal(
                request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            response << code << (code == 0 ? results : QVariantMap());
            bus_.send(response);
        });
        return QDBusObjectPath(request);
    }

    QDBusConnection bus_;
};

}  // namespace cv::testing

#pragma once

// Header only: it speaks D-Bus, which the fakes' library does not link (see AccessibleProgram.h).
#include "support/AccessibleProgram.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QHash>
#include <QObject>
#include <QTest>

#include <sys/types.h>
#include <functional>

namespace cv::testing {

// The events a screen reader listens to, as the accessibility bus delivers them, in order. Made, it tells
// the registry it listens (as a screen reader does: toolkits send their events only while someone
// listens), so make it before the program under test starts. Each event of the followed process is kept
// with what the screen reader would read of its source right then: role, name, states.
class AccessibilityEvents : public QObject {
    Q_OBJECT
public:
    static constexpr quint32 frameRole = 23;
    static constexpr quint32 listRole = 31;
    static constexpr quint32 listItemRole = 32;
    static constexpr quint32 textRole = 61;  // what Qt 6.4 gives a line edit (not ENTRY)
    static constexpr quint32 notificationRole = 101;
    // What a user operates: check box, combo box, text, push, radio and toggle buttons, slider, spin box.
    static inline const QList<quint32> controlRoles{7, 11, 43, 44, 51, 52, 61, 62};
    static constexpr int enabledState = 8;
    static constexpr int focusedState = 12;
    static constexpr int selectedState = 23;
    static constexpr int sensitiveState = 24;

    struct Event {
        QString kind;  // "focus:", "object:state-changed:selected", "object:property-change:accessible-name"
        int detail1 = 0;
        atspi::ObjectRef source;
        quint32 role = 0;
        QString name;
        quint64 states = 0;

        bool has(int state) const { return (states >> state) & 1; }
    };

    AccessibilityEvents() : bus_(AccessibleProgram::connect()) {
        for (const QString& kind : {QStringLiteral("focus:"), QStringLiteral("object:state-changed:"),
                                    QStringLiteral("object:property-change:accessible-name")}) {
            QDBusMessage registration = QDBusMessage::createMethodCall(
                atspi::registryService, QStringLiteral("/org/a11y/atspi/registry"),
                QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
            registration.setArguments({kind});
            bus_.call(registration, QDBus::Block, timeoutMs);
        }
        const auto listen = [this](const QString& interface, const QString& member) {
            bus_.connect(QString(), QString(), interface, member, this, SLOT(received(QDBusMessage)));
        };
        listen(QStringLiteral("org.a11y.atspi.Event.Focus"), QStringLiteral("Focus"));
        listen(QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"));
        listen(QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("PropertyChange"));
    }

    // Keeps the events of process `pid` from now on.
    void follow(pid_t pid) { pid_ = pid; }

    const QList<Event>& events() const { return events_; }
    qsizetype count() const { return events_.size(); }

    // The first event from position `since` on that `matches`, waiting for it up to ten seconds; -1 when none
    // came.
    qsizetype waitFor(qsizetype since, const std::function<bool(const Event&)>& matches) {
        qsizetype found = -1;
        const bool came = QTest::qWaitFor(
            [&] {
                for (qsizetype i = since; i < events_.size(); ++i) {
                    if (matches(events_[i])) {
                        found = i;
                        return true;
                    }
                }
                return false;
            },
            10000);
        return came ? found : -1;
    }

    // What a screen reader reads of an object: role, name, description, states, children.
    AccessibleProgram& objects() { return objects_; }

private Q_SLOTS:
    void received(const QDBusMessage& message) {
        if (pid_ == 0 || pidOf(message.service()) != pid_) {
            return;
        }
        Event event;
        const QString detail = message.arguments().value(0).toString();
        const QString member = message.member();
        if (message.interface().endsWith(QStringLiteral(".Focus"))) {
            event.kind = QStringLiteral("focus:");
        } else {
            const QString name = member == QStringLiteral("StateChanged") ? QStringLiteral("state-changed")
                                                                          : QStringLiteral("property-change");
            event.kind = QStringLiteral("object:%1:%2").arg(name, detail);
        }
        event.detail1 = message.arguments().value(1).toInt();
        event.source = {message.service(), QDBusObjectPath(message.path())};
        event.role = objects_.role(event.source);
        event.name = objects_.name(event.source);
        event.states = objects_.states(event.source);
        events_.append(event);
    }

private:
    static constexpr int timeoutMs = 2000;

    pid_t pidOf(const QString& service) {
        if (const auto known = pids_.constFind(service); known != pids_.cend()) {
            return *known;
        }
        const QDBusReply<uint> pid = bus_.interface()->servicePid(service);
        const pid_t found = pid.isValid() ? pid_t(pid.value()) : 0;
        pids_.insert(service, found);
        return found;
    }

    QDBusConnection bus_;
    AccessibleProgram objects_{0};
    pid_t pid_ = 0;
    QHash<QString, pid_t> pids_;
    QList<Event> events_;
};

}  // namespace cv::testing

#pragma once

// Header only: it speaks D-Bus, which the fakes' library does not link; the end-to-end tests that include it
// link the Linux backends, and with them QtDBus.
#include "platform/linux/atspi/AtspiTypes.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QRect>

#include <sys/types.h>
#include <optional>

namespace cv::testing {

// The widgets of one running program as the accessibility bus shows them to any assistive tool: what a test
// finds, reads and clicks on screen without guessing where a window has put them. Every call asks the
// program afresh (a test process may wait on it; the product may not), and gives none or an empty value when
// the program does not answer within two seconds.
class AccessibleProgram {
public:
    static constexpr quint32 pushButtonRole = 43;

    explicit AccessibleProgram(pid_t pid) : pid_(pid), bus_(connect()) {}

    // The first object of `role` named `name`, depth first from the program's root; none while the program
    // is not on the bus or shows no such object.
    std::optional<atspi::ObjectRef> find(quint32 role, const QString& name) {
        const std::optional<atspi::ObjectRef> root = application();
        if (!root) {
            return std::nullopt;
        }
        QList<atspi::ObjectRef> pending{*root};
        for (int visited = 0; !pending.isEmpty() && visited < maximumObjects; ++visited) {
            const atspi::ObjectRef object = pending.takeLast();
            if (this->role(object) == role && this->name(object) == name) {
                return object;
            }
            const QList<atspi::ObjectRef> children = childrenOf(object);
            for (auto child = children.rbegin(); child != children.rend(); ++child) {
                pending.append(*child);
            }
        }
        return std::nullopt;
    }

    QString name(const atspi::ObjectRef& object) { return property(object, QStringLiteral("Name")); }
    QString description(const atspi::ObjectRef& object) {
        return property(object, QStringLiteral("Description"));
    }
    quint32 role(const atspi::ObjectRef& object) {
        return call(object, atspi::accessibleInterface, QStringLiteral("GetRole")).value(0).toUInt();
    }
    // The object's states as one word: bit n is state n.
    quint64 states(const atspi::ObjectRef& object) {
        const QList<QVariant> reply = call(object, atspi::accessibleInterface, QStringLiteral("GetState"));
        QList<uint> words;
        if (!reply.isEmpty()) {
            reply[0].value<QDBusArgument>() >> words;
        }
        return words.size() == 2 ? (quint64(words[1]) << 32) | words[0] : 0;
    }
    // Presses the object as a screen reader does (its first action); false without an answer.
    bool press(const atspi::ObjectRef& object) {
        return call(object, atspi::actionInterface, QStringLiteral("DoAction"), {0}).value(0).toBool();
    }
    // The root object of the application that `object` belongs to.
    static atspi::ObjectRef applicationOf(const atspi::ObjectRef& object) {
        return {object.service, QDBusObjectPath(atspi::rootPath)};
    }

    // Where the object is on the screen, in the screen's coordinates; none without an answer.
    std::optional<QRect> extents(const atspi::ObjectRef& object) {
        constexpr quint32 screenCoordinates = 0;
        const QList<QVariant> reply =
            call(object, atspi::componentInterface, QStringLiteral("GetExtents"), {screenCoordinates});
        if (reply.isEmpty()) {
            return std::nullopt;
        }
        int x = 0, y = 0, width = 0, height = 0;
        const QDBusArgument box = reply[0].value<QDBusArgument>();
        box.beginStructure();
        box >> x >> y >> width >> height;
        box.endStructure();
        return QRect(x, y, width, height);
    }

    QList<atspi::ObjectRef> childrenOf(const atspi::ObjectRef& object) {
        const QList<QVariant> reply = call(object, atspi::accessibleInterface, QStringLiteral("GetChildren"));
        return reply.isEmpty() ? QList<atspi::ObjectRef>()
                               : qdbus_cast<QList<atspi::ObjectRef>>(reply[0].value<QDBusArgument>());
    }

    // This test process's connection to the accessibility bus, shared by every user.
    static QDBusConnection connect() {
        atspi::registerTypes();
        const QDBusReply<QString> address = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
            QDBus::Block, timeoutMs);
        return QDBusConnection::connectToBus(address.isValid() ? address.value() : QString(),
                                             QStringLiteral("cv-test-accessible-program"));
    }

private:
    static constexpr int timeoutMs = 2000;
    static constexpr int maximumObjects = 2000;

    QString property(const atspi::ObjectRef& object, const QString& name) {
        const QList<QVariant> reply = call(object, atspi::propertiesInterface, QStringLiteral("Get"),
                                           {atspi::accessibleInterface, name});
        return reply.value(0).value<QDBusVariant>().variant().toString();
    }

    // The program's root object among the applications the registry lists.
    std::optional<atspi::ObjectRef> application() {
        const atspi::ObjectRef registry{atspi::registryService, QDBusObjectPath(atspi::rootPath)};
        for (const atspi::ObjectRef& app : childrenOf(registry)) {
            const QDBusReply<uint> pid = bus_.interface()->servicePid(app.service);
            if (pid.isValid() && pid_t(pid.value()) == pid_) {
                return app;
            }
        }
        return std::nullopt;
    }

    QList<QVariant> call(const atspi::ObjectRef& object, const QString& interface, const QString& method,
                         const QList<QVariant>& arguments = {}) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(object.service, object.path.path(), interface, method);
        message.setArguments(arguments);
        const QDBusMessage reply = bus_.call(message, QDBus::Block, timeoutMs);
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments() : QList<QVariant>();
    }

    pid_t pid_;
    QDBusConnection bus_;
};

}  // namespace cv::testing

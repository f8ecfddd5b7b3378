#include "platform/linux/atspi/AtspiWindowEvents.h"

#include "util/Logging.h"

namespace cv::atspi {

namespace {

const QString windowEventInterface = QStringLiteral("org.a11y.atspi.Event.Window");

ObjectRef senderWindow(const QDBusMessage& message) {
    return ObjectRef{message.service(), QDBusObjectPath(message.path())};
}

}  // namespace

AtspiWindowEvents::AtspiWindowEvents(Handler activated, Handler deactivated,
                                     std::function<void()> applicationAdded)
    : activated_(std::move(activated))
    , deactivated_(std::move(deactivated))
    , applicationAdded_(std::move(applicationAdded)) {}

void AtspiWindowEvents::subscribe(QDBusConnection& bus) {
    // Adding the match rules is sent without waiting for the bus daemon's answer.
    const bool listening =
        bus.connect(QString(), QString(), windowEventInterface, QStringLiteral("Activate"), this,
                    SLOT(onActivate(QDBusMessage))) &&
        bus.connect(QString(), QString(), windowEventInterface, QStringLiteral("Deactivate"), this,
                    SLOT(onDeactivate(QDBusMessage))) &&
        // The registry sends this of itself whenever an application registers.
        bus.connect(QString(), rootPath, QStringLiteral("org.a11y.atspi.Event.Object"),
                    QStringLiteral("ChildrenChanged"), this, SLOT(onChildrenChanged(QDBusMessage)));
    if (!listening) {
        qCWarning(lcAccessibility, "cannot listen to window activations: %s",
                  qUtf8Printable(bus.lastError().message()));
        return;
    }
    for (const QString& event : {QStringLiteral("window:activate"), QStringLiteral("window:deactivate")}) {
        // The registry may not run yet: it is started for this call, unlike for reads.
        QDBusMessage registration = QDBusMessage::createMethodCall(
            registryService, QStringLiteral("/org/a11y/atspi/registry"),
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
        registration << event;
        if (!bus.send(registration)) {
            qCWarning(lcAccessibility, "cannot register for %s: %s", qUtf8Printable(event),
                      qUtf8Printable(bus.lastError().message()));
        }
    }
}

void AtspiWindowEvents::onActivate(const QDBusMessage& message) {
    qCDebug(lcAccessibility, "window activated: %s %s", qUtf8Printable(message.service()),
            qUtf8Printable(message.path()));
    activated_(senderWindow(message));
}

void AtspiWindowEvents::onDeactivate(const QDBusMessage& message) {
    qCDebug(lcAccessibility, "window deactivated: %s %s", qUtf8Printable(message.service()),
            qUtf8Printable(message.path()));
    deactivated_(senderWindow(message));
}

void AtspiWindowEvents::onChildrenChanged(const QDBusMessage& message) {
    // Applications' roots have the same path: their own changes (sent only when asked for) are taken too,
    // which costs a look and no wrong answer.
    if (message.arguments().value(0).toString() == QLatin1String("add")) {
        qCDebug(lcAccessibility, "an application registered: %s", qUtf8Printable(message.service()));
        applicationAdded_();
    }
}

}  // namespace cv::atspi

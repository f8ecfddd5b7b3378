#include "platform/linux/atspi/AtspiPeerPress.h"

#include "platform/linux/atspi/AtspiMessages.h"
#include "platform/linux/dbus/BusDaemon.h"
#include "util/Logging.h"
#include "util/Threads.h"

#include <QDeadlineTimer>
#include <QThread>

namespace cv::atspi {

namespace {

// How long each call of a press waits: for the application's bus, its windows, and its taking the press (a
// press not answered in time may be running already, and counts as taken).
constexpr std::chrono::milliseconds pressCallTimeout{1500};
// How often the windows of the applications whose presses are held are looked at again.
constexpr std::chrono::seconds releaseInterval{1};

QDBusMessage pressCall(QDBusConnection& connection, const QDBusMessage& message) {
    return blockingCall(connection, message, pressCallTimeout);
}

// The application has left the bus: nothing of it is shown any more.
bool applicationGone(const QDBusMessage& reply) {
    return dbus::isUnowned(reply);
}

}  // namespace

AtspiPeerPress::~AtspiPeerPress() {
    QMutexLocker lock(&mutex_);
    stopping_ = true;
    while (releaseLoopRunning_) {
        released_.wait(&mutex_);
    }
    for (const Held& held : held_) {
        qCWarning(lcAccessibility, "%s may still show a window opened by a press: its connection closes now",
                  qUtf8Printable(held.application.service));
        QDBusConnection::disconnectFromPeer(held.connectionName);
    }
}

std::optional<QSet<QByteArray>> AtspiPeerPress::shownModalWindows(QDBusConnection& bus,
                                                                  const ObjectRef& application) {
    const QDBusMessage childrenReply =
        pressCall(bus, accessibleCall(application, QStringLiteral("GetChildren")));
    const auto windows = replyValue<QList<ObjectRef>>(childrenReply);
    if (!windows) {
        if (applicationGone(childrenReply)) {
            return QSet<QByteArray>{};  // nothing of it is shown any more
        }
        return std::nullopt;
    }
    QSet<QByteArray> modal;
    for (const ObjectRef& window : *windows) {
        if (window.isNull()) {
            continue;
        }
        const auto states =
            replyValue<QList<quint32>>(pressCall(bus, accessibleCall(window, QStringLiteral("GetState"))));
        if (!states) {
            return std::nullopt;
        }
        if (hasState(*states, State::modal) && hasState(*states, State::showing)) {
            modal.insert(window.identity());
        }
    }
    return modal;
}

std::optional<AXError> AtspiPeerPress::press(QDBusConnection bus, const ObjectRef& application,
                                             const ObjectRef& item) {
    const auto address = replyValue<QString>(pressCall(
        bus, CallPipeline::methodCall(application.service, application.path.path(), applicationInterface,
                                      QStringLiteral("GetApplicationBusAddress"))));
    if (!address || address->isEmpty()) {
        return std::nullopt;
    }
    // What is already shown is not the press's to wait for.
    const QSet<QByteArray> before = shownModalWindows(bus, application).value_or(QSet<QByteArray>{});
    QString name;
    {
        QMutexLocker lock(&mutex_);
        name = QStringLiteral("%1-%2").arg(prefix_).arg(++serial_);
    }
    QDBusConnection peer = QDBusConnection::connectToPeer(*address, name);
    if (!peer.isConnected()) {
        qCWarning(lcAccessibility, "the bus of %s refused a connection: %s",
                  qUtf8Printable(application.service), qUtf8Printable(peer.lastError().message()));
        QDBusConnection::disconnectFromPeer(name);
        return std::nullopt;
    }
    // The bridge answers before it runs the item: the answer says the press was taken, nothing more.
    const QDBusMessage taken =
        pressCall(peer, CallPipeline::methodCall(item.service, item.path.path(), actionInterface,
                                                 QStringLiteral("DoAction"), {0}));
    if (taken.type() == QDBusMessage::ErrorMessage && !dbus::isNoAnswer(taken)) {
        qCWarning(lcAccessibility, "%s refused the press of %s: %s", qUtf8Printable(application.service),
                  qUtf8Printable(item.path.path()), qUtf8Printable(taken.errorMessage()));
        QDBusConnection::disconnectFromPeer(name);
        return AXError::Failure;
    }
    // The application answers this once the item has run, or from inside the loop of the window it opened.
    const std::optional<QSet<QByteArray>> after = shownModalWindows(bus, application);
    if (after && QSet<QByteArray>(*after).subtract(before).isEmpty()) {
        QDBusConnection::disconnectFromPeer(name);
        return AXError::Success;
    }
    qCInfo(lcAccessibility, "the press of %s opened a window: its connection is held until it closes",
           qUtf8Printable(item.path.path()));
    QMutexLocker lock(&mutex_);
    held_.append(Held{name, application, before});
    startReleaseLoop(bus);
    return AXError::Success;
}

bool AtspiPeerPress::holdingAny() const {
    QMutexLocker lock(&mutex_);
    return !held_.isEmpty();
}

void AtspiPeerPress::releaseFinished(QDBusConnection bus) {
    QList<Held> held;
    {
        QMutexLocker lock(&mutex_);
        held = held_;
    }
    QSet<QString> done;
    for (const Held& each : held) {
        const std::optional<QSet<QByteArray>> shown = shownModalWindows(bus, each.application);
        if (shown && QSet<QByteArray>(*shown).subtract(each.windowsBefore).isEmpty()) {
            done.insert(each.connectionName);
        }
    }
    QMutexLocker lock(&mutex_);
    held_.removeIf([&](const Held& each) {
        if (!done.contains(each.connectionName)) {
            return false;
        }
        QDBusConnection::disconnectFromPeer(each.connectionName);
        qCDebug(lcAccessibility, "the window a press opened in %s is closed",
                qUtf8Printable(each.application.service));
        return true;
    });
    released_.wakeAll();
}

void AtspiPeerPress::startReleaseLoop(QDBusConnection bus) {
    // Called with mutex_ held.
    if (releaseLoopRunning_) {
        return;
    }
    releaseLoopRunning_ = true;
    runInBackground([this, bus] {
        for (;;) {
            {
                QMutexLocker lock(&mutex_);
                if (!held_.isEmpty() && !stopping_) {
                    released_.wait(&mutex_, QDeadlineTimer(releaseInterval));
                }
                if (held_.isEmpty() || stopping_) {
                    releaseLoopRunning_ = false;
                    released_.wakeAll();
                    return;
                }
            }
            releaseFinished(bus);
        }
    });
}

void AtspiPeerPress::waitUntilReleased() {
    QMutexLocker lock(&mutex_);
    while (!held_.isEmpty()) {
        released_.wait(&mutex_);
    }
}

}  // namespace cv::atspi

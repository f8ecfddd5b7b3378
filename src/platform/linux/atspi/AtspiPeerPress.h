#pragma once

#include "platform/Accessibility.h"
#include "platform/linux/atspi/AtspiTypes.h"

#include <QDBusConnection>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QWaitCondition>

#include <chrono>
#include <optional>

namespace cv::atspi {

// Presses a menu item over the application's own bus (Application.GetApplicationBusAddress), never over the
// accessibility bus.
//
// Why: ATK-bridge applications (GTK, and others built on the bridge) run a pressed item inside their handler
// of the press, a modal dialog's loop with it. Pressed over the accessibility bus, that bus stays
// mid-dispatch while the dialog is up: the application answers no read, and the first key typed into the
// dialog, which the bridge forwards to the registry and waits for in a loop that dispatches the same
// connection, deadlocks the application for good. Pressed over a connection of its own, only that connection
// is mid-dispatch: reads on the accessibility bus are answered while the dialog is up, and keys work.
//
// The connection must carry nothing else until the press is done: any message on it, its closing included,
// is what the bridge's key forwarding would then try to dispatch. So each press gets a connection of its own,
// which is held, silent, while a modal window that the press opened is still shown, and closed once it is
// gone (checked over the accessibility bus).
class AtspiPeerPress {
public:
    explicit AtspiPeerPress(QString connectionPrefix) : prefix_(std::move(connectionPrefix)) {}
    ~AtspiPeerPress();
    AtspiPeerPress(const AtspiPeerPress&) = delete;
    AtspiPeerPress& operator=(const AtspiPeerPress&) = delete;

    // Presses `item` of the application whose root is `application`; none when the application serves no bus
    // of its own (Qt, or an application that does not answer), in which case nothing was sent. Blocks (not on
    // the main thread) until the application has taken the press and either finished it or shown what it
    // opened. `bus` is the accessibility bus, for the checks.
    std::optional<AXError> press(QDBusConnection bus, const ObjectRef& application, const ObjectRef& item);

    // Whether a press may still be running (a modal window it opened is still shown). Costs no call.
    bool holdingAny() const;

    // Checks the held presses now and closes the ones that are done. Blocks on the applications' answers.
    void releaseFinished(QDBusConnection bus);

    // Blocks until no press is held: a process that is about to end calls it so that its connections close
    // only once that is safe.
    void waitUntilReleased();

private:
    struct Held {
        QString connectionName;
        ObjectRef application;
        QSet<QByteArray> windowsBefore;  // the modal windows shown before the press
    };
    // The application's modal windows on screen, by identity; none when it does not answer.
    static std::optional<QSet<QByteArray>> shownModalWindows(QDBusConnection& bus,
                                                             const ObjectRef& application);
    void startReleaseLoop(QDBusConnection bus);

    const QString prefix_;
    mutable QMutex mutex_;
    QWaitCondition released_;
    QList<Held> held_;
    quint64 serial_ = 0;
    bool releaseLoopRunning_ = false;
    bool stopping_ = false;
};

}  // namespace cv::atspi

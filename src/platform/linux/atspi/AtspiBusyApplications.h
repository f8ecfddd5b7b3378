#pragma once

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QString>

namespace cv::atspi {

// Which applications are known not to answer now, so that no read waits on them: one busy with a press of
// ours, or one that let a call time out moments ago. By application bus name; any thread.
class AtspiBusyApplications {
public:
    // A press was sent to `service`, and `echo` right behind it: the application answers the echo once it
    // is done with the press (a toolkit that runs the pressed item inside its handler, a modal dialog's loop
    // with it, answers nothing until then).
    void pressSent(const QString& service, const QDBusPendingCall& echo);
    // Whether a press sent to `service` has not been answered yet. Waits out the moments an ordinary press
    // takes before calling the application busy.
    bool pressInProgress(const QString& service);

    // Takes note of how `service` answered a call: a timeout makes it silent for a while, anything else
    // ends that.
    void noteSilence(const QString& service, const QDBusMessage& reply);
    // Whether `service` let a call time out moments ago (see noteSilence).
    bool recentlySilent(const QString& service);

private:
    QMutex pressesMutex_;
    struct PressEcho {
        QDBusPendingCall echo;   // a call sent right behind the press: answered once the press is done
        QDeadlineTimer settled;  // until then the application may still be busy with an ordinary press
    };
    QHash<QString, PressEcho> pressesInFlight_;
    QMutex silenceMutex_;
    QHash<QString, QDeadlineTimer> silentUntil_;
};

}  // namespace cv::atspi

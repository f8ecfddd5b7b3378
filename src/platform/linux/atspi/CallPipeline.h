#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QObject>

#include <chrono>
#include <deque>
#include <functional>

namespace cv::atspi {

// Keeps many D-Bus calls in flight at once on the calling thread: calls are sent as they are queued (up to a
// limit), each answer is handed to its handler as it arrives, and a handler may queue further calls, so a
// whole tree is read in about as many round trips as it is deep. run() returns when every call has been
// answered or the deadline has passed; answers that come later are dropped, and a pipeline past its deadline
// takes no more calls.
class CallPipeline : public QObject {
public:
    using Handler = std::function<void(const QDBusMessage& reply)>;  // the reply may be an error

    struct Limits {
        std::chrono::milliseconds callTimeout{1500};
        int maxInFlight = 512;
    };

    CallPipeline(QDBusConnection connection, Limits limits);

    void call(const QDBusMessage& message, Handler handler);
    // Runs a local event loop until every queued call is answered; false when `deadline` came first.
    bool run(QDeadlineTimer deadline);
    bool expired() const { return expired_; }

    // Sees every call that any pipeline sends, as it is sent, on the sending thread: a counting hook for
    // tests and benchmarks (none by default; set it while no pipeline runs).
    using Observer = std::function<void(const QDBusMessage& message)>;
    static void setObserver(Observer observer);

    // A method call on an accessibility object.
    static QDBusMessage methodCall(const QString& service, const QString& path, const QString& interface,
                                   const QString& method, const QVariantList& arguments = {});

private:
    struct Queued {
        QDBusMessage message;
        Handler handler;
    };
    void dispatch();

    QDBusConnection connection_;
    Limits limits_;
    std::deque<Queued> queue_;
    int inFlight_ = 0;
    bool expired_ = false;
    std::function<void()> finished_;
};

}  // namespace cv::atspi

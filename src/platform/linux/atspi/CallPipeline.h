#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QObject>

#include <chrono>
#include <deque>
#include <functional>
#include <list>

struct sd_bus;
struct sd_bus_message;
struct sd_bus_slot;

namespace cv::atspi {

// Keeps many D-Bus calls in flight at once on the calling thread: calls are sent as they are queued (up to a
// limit), each answer is handed to its handler as it arrives, and a handler may queue further calls, so a
// whole tree is read in about as many round trips as it is deep. run() returns when every call has been
// answered or the deadline has passed; answers that come later are dropped, and a pipeline past its deadline
// takes no more calls.
class CallPipeline : public QObject {
public:
    using Handler = std::function<void(const QDBusMessage& reply)>;  // the reply may be an error

    enum class Transport {
        // The calling thread's own sd-bus connection (ThreadBusConnection), driven by run() itself: a call
        // costs a fraction of what QtDBus spends on it (no connection thread, no watcher object, no events),
        // which is most of a walk's processor time. The given connection serves where it cannot be had.
        ThreadConnection,
        // The given QtDBus connection, run() spinning a local event loop.
        QtDBus,
    };

    struct Limits {
        std::chrono::milliseconds callTimeout{1500};
        int maxInFlight = 512;
    };

    CallPipeline(QDBusConnection connection, Limits limits, Transport transport = Transport::QtDBus);
    ~CallPipeline() override;

    void call(const QDBusMessage& message, Handler handler);
    // The same, the answer handed to `raw` as sd-bus gave it where the call went over the thread's connection
    // (an error or a timeout's answer too; the message is only lent for the call), and to `handler` as a
    // QDBusMessage over QtDBus or when it could not be sent. For answers too large to be worth turning into a
    // QDBusMessage first (the toolkit's cache).
    using RawHandler = std::function<void(sd_bus_message* reply)>;
    void call(const QDBusMessage& message, Handler handler, RawHandler raw);
    // Waits until every queued call is answered; false when `deadline` came first. Over QtDBus it runs a
    // local event loop; over the thread's connection it waits on that connection alone (the thread's Qt
    // events wait until it returns). Refused on the main thread.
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
        RawHandler raw;
    };
    // A call in flight on the thread's connection; its slot cancels it when released.
    struct Direct {
        CallPipeline* pipeline;
        QDBusMessage message;
        Handler handler;
        RawHandler raw;
        sd_bus_slot* slot = nullptr;
        std::list<Direct>::iterator self;
    };
    void dispatch();
    void send(Queued next);
    void sendDirect(Queued next);
    // Hands a reply to its handler and sends what may follow.
    void answer(const Handler& handler, const QDBusMessage& reply);
    bool runEventLoop(QDeadlineTimer deadline);
    bool runDirect(QDeadlineTimer deadline);
    void cancelDirect();
    static void directReply(sd_bus_message* reply, void* direct);

    QDBusConnection connection_;
    Limits limits_;
    sd_bus* bus_ = nullptr;  // the thread's connection, with Transport::ThreadConnection
    std::list<Direct> direct_;
    // Answered without a round trip (a call sd-bus could not send): handed over by run().
    std::deque<std::pair<Handler, QDBusMessage>> local_;
    bool sendFailed_ = false;
    std::deque<Queued> queue_;
    int inFlight_ = 0;
    bool expired_ = false;
    std::function<void()> finished_;
};

}  // namespace cv::atspi

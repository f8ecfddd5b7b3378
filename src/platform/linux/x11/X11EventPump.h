#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <atomic>
#include <functional>

#include <xcb/xcb.h>

namespace cv {

// Hands an XCB connection's events to a handler on the thread this object lives on, woken by the
// connection's socket. Stops for good once the connection breaks: its socket would stay readable forever.
class X11EventPump : public QObject {
    Q_OBJECT

public:
    using EventHandler = std::function<void(const xcb_generic_event_t&)>;
    // Called each time the queue has run dry; answers whether it waited for replies, which may have queued
    // further events.
    using IdleHandler = std::function<bool()>;

    X11EventPump(xcb_connection_t* connection, EventHandler onEvent, IdleHandler onIdle);

    // Any thread. Waiting for a reply moves the events that came before it from the socket into libxcb's
    // queue, where the socket notifier does not see them: call this after such waits.
    void drainSoon();

private:
    void drain();

    xcb_connection_t* connection_;
    EventHandler onEvent_;
    IdleHandler onIdle_;
    QSocketNotifier notifier_;
    std::atomic_bool drainQueued_ = false;
};

}  // namespace cv

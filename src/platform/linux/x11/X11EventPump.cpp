#include "platform/linux/x11/X11EventPump.h"

#include "platform/linux/x11/XcbConnection.h"

namespace cv {

X11EventPump::X11EventPump(xcb_connection_t* connection, EventHandler onEvent, IdleHandler onIdle)
    : connection_(connection)
    , onEvent_(std::move(onEvent))
    , onIdle_(std::move(onIdle))
    , notifier_(xcb_get_file_descriptor(connection), QSocketNotifier::Read) {
    connect(&notifier_, &QSocketNotifier::activated, this, &X11EventPump::drain);
}

void X11EventPump::drainSoon() {
    if (!drainQueued_.exchange(true)) {
        QMetaObject::invokeMethod(this, &X11EventPump::drain, Qt::QueuedConnection);
    }
}

void X11EventPump::drain() {
    // Cleared first: a request made while draining asks for another pass.
    drainQueued_ = false;
    do {
        while (const XcbPointer<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
            onEvent_(*event);
        }
        if (xcb_connection_has_error(connection_)) {
            notifier_.setEnabled(false);
            return;
        }
    } while (onIdle_());
}

}  // namespace cv

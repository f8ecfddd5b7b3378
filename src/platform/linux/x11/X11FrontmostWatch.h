#pragma once

#include "platform/linux/x11/X11EventPump.h"
#include "platform/linux/x11/XcbConnection.h"

#include <functional>

namespace cv {

// Tells, on the main thread, that the frontmost application may have changed: the root's _NET_ACTIVE_WINDOW
// or window manager check changed, or the input focus entered another top-level window (what changes when
// no window manager keeps _NET_ACTIVE_WINDOW). Once per batch of events, so a burst costs one look.
class X11FrontmostWatch {
public:
    X11FrontmostWatch(const XcbConnection& connection, std::function<void()> onMayHaveChanged);

    // Any thread: see X11EventPump::drainSoon.
    void drainSoon() { pump_.drainSoon(); }

private:
    void handle(const xcb_generic_event_t& event);
    bool reportChange();
    void watchIfTopLevel(xcb_window_t window, xcb_window_t parent);
    void watchFocusOf(xcb_window_t window) const;

    const XcbConnection& connection_;
    std::function<void()> onMayHaveChanged_;
    X11EventPump pump_;
    bool changed_ = false;
};

}  // namespace cv

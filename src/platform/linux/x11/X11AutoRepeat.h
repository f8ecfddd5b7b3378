#pragma once

#include <QSocketNotifier>

#include <bitset>
#include <functional>
#include <memory>

#include <xcb/xcb.h>

namespace cv {

// The server's auto-repeat settings (XKB's RepeatKeys control).
struct RepeatControls {
    bool enabled = false;
    quint16 delayMs = 660;
    quint16 intervalMs = 40;
    std::bitset<256> repeatingKeys;  // by keycode
};

// Repeats held keys as the X server does for the focused window: raw key events carry no repeats. Like
// XKB, one key repeats at a time: the last repeating key pressed, until it is released. Calls `onRepeat`
// on the thread this was made on, once per repeat; a late wake-up makes one repeat, never a burst. Timing
// comes from a timerfd, so pressing and releasing make no allocation.
class X11AutoRepeat {
public:
    explicit X11AutoRepeat(std::function<void(xcb_keycode_t)> onRepeat);
    ~X11AutoRepeat();
    X11AutoRepeat(const X11AutoRepeat&) = delete;
    X11AutoRepeat& operator=(const X11AutoRepeat&) = delete;

    // For presses from now on; repeat switched off ends the current one.
    void setControls(const RepeatControls& controls);
    void pressed(xcb_keycode_t keycode);
    void released(xcb_keycode_t keycode);
    void cancel();

private:
    void arm(quint16 delayMs, quint16 intervalMs);
    void expired();

    std::function<void(xcb_keycode_t)> onRepeat_;
    RepeatControls controls_;
    int timer_;
    std::unique_ptr<QSocketNotifier> notifier_;  // none when no timer could be made: nothing repeats
    int repeating_ = -1;                         // the keycode, or -1
};

}  // namespace cv

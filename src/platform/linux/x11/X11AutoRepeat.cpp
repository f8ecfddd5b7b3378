#include "platform/linux/x11/X11AutoRepeat.h"

#include <algorithm>

#include <sys/timerfd.h>
#include <unistd.h>

namespace cv {

namespace {

timespec milliseconds(quint16 ms) {
    return timespec{time_t(ms / 1000), long(ms % 1000) * 1000000L};
}

}  // namespace

X11AutoRepeat::X11AutoRepeat(std::function<void(xcb_keycode_t)> onRepeat)
    : onRepeat_(std::move(onRepeat)), timer_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
    if (timer_ >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(timer_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                         [this] { expired(); });
    }
}

X11AutoRepeat::~X11AutoRepeat() {
    notifier_.reset();
    if (timer_ >= 0) {
        close(timer_);
    }
}

void X11AutoRepeat::setControls(const RepeatControls& controls) {
    controls_ = controls;
    if (!controls_.enabled) {
        cancel();
    }
}

void X11AutoRepeat::pressed(xcb_keycode_t keycode) {
    // A key that does not repeat leaves the repeating one alone.
    if (!notifier_ || !controls_.enabled || !controls_.repeatingKeys.test(keycode)) {
        return;
    }
    repeating_ = keycode;
    // A zero delay would disarm the timer.
    arm(std::max<quint16>(controls_.delayMs, 1), controls_.intervalMs);
}

void X11AutoRepeat::released(xcb_keycode_t keycode) {
    if (repeating_ == keycode) {
        cancel();
    }
}

void X11AutoRepeat::cancel() {
    if (repeating_ >= 0) {
        repeating_ = -1;
        arm(0, 0);
    }
}

void X11AutoRepeat::arm(quint16 delayMs, quint16 intervalMs) {
    // Setting the timer also clears expirations not yet read.
    const itimerspec setting{milliseconds(intervalMs), milliseconds(delayMs)};
    timerfd_settime(timer_, 0, &setting, nullptr);
}

void X11AutoRepeat::expired() {
    quint64 expirations = 0;
    if (read(timer_, &expirations, sizeof expirations) != ssize_t(sizeof expirations) || repeating_ < 0) {
        return;
    }
    onRepeat_(xcb_keycode_t(repeating_));
}

}  // namespace cv

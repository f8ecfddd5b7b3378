#pragma once

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>

namespace cv {

// Wall-clock time and delayed work, so that tests can move time by hand.
class Clock {
public:
    virtual ~Clock() = default;
    // Current time in UTC. Safe to call from any thread.
    virtual QDateTime now() const = 0;
    // A clock that never jumps, for measuring intervals. Any thread; cheap enough for every key event.
    virtual std::chrono::nanoseconds steadyNow() const = 0;
    // Runs `work` on `context`'s thread once `delay` has passed; nothing runs if `context` is gone by then.
    virtual void callAfter(std::chrono::milliseconds delay, QObject* context, std::function<void()> work) = 0;
};

}  // namespace cv

#pragma once

#include "platform/RunningApplication.h"

#include <functional>
#include <optional>

namespace cv {

// The user's session as a set of running applications.
class Workspace {
public:
    virtual ~Workspace() = default;
    // The application in front; none when there is none (no window focused, no display). Any thread.
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    // Brings the application's window to the front. Main thread; nothing is reported back.
    virtual void activate(const RunningApplication& app) = 0;
    // Called on the main thread each time another application comes to the front (replaces any earlier one).
    virtual void setActivationObserver(std::function<void(const RunningApplication&)> observer) = 0;
};

}  // namespace cv

#pragma once

#include "platform/RunningApplication.h"

#include <optional>

namespace cv {

// The user's session as a set of running applications. Safe to call from any thread.
class Workspace {
public:
    virtual ~Workspace() = default;
    // The application in front; none when there is none (no window focused, no display).
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
};

}  // namespace cv

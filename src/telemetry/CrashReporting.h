#pragma once

#include <chrono>

namespace cv {

// The crash-report client as the usage-event service drives it: started on opting in, flushed on stopping.
// Main thread.
class CrashReporting {
public:
    virtual ~CrashReporting() = default;
    virtual void start() = 0;
    // Sends what is pending, waiting at most `timeout`.
    virtual void flush(std::chrono::milliseconds timeout) = 0;
};

}  // namespace cv

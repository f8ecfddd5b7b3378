#pragma once

#include <QList>

#include <chrono>
#include <optional>

#include <pthread.h>

namespace cv::crashreport {

// Takes another thread's stack by sending it a signal of our own, whose handler records the addresses.
// One sample at a time in the process; never from the sampled thread itself.
class ThreadStackSampler {
public:
    // Installs the handler (once per process).
    static bool install();
    // The stack of `thread` from the instruction it was at outwards, innermost first; nothing when the thread
    // did not answer within `timeout`.
    static std::optional<QList<quint64>> sample(pthread_t thread, std::chrono::milliseconds timeout);
};

}  // namespace cv::crashreport

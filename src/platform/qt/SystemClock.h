#pragma once

#include "platform/Clock.h"

namespace cv {

// The system's wall clock; delayed work runs from the context's event loop.
class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    std::chrono::nanoseconds steadyNow() const override {
        return std::chrono::steady_clock::now().time_since_epoch();
    }
    void callAfter(std::chrono::milliseconds delay, QObject* context, std::function<void()> work) override;
};

}  // namespace cv

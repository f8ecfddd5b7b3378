#pragma once

#include "telemetry/CrashReporting.h"

namespace cv {

// Stands in until a crash-report client is linked in: reports nothing.
class NullCrashReporting final : public CrashReporting {
public:
    void start() override {}
    void flush(std::chrono::milliseconds) override {}
    void captureError(const CapturedError&, const QVariantMap&) override {}
};

}  // namespace cv

#pragma once

#include "telemetry/CrashReporting.h"

#include <QList>

namespace cv::testing {

// Counts starts and records the timeout of every flush and every captured error.
class RecordingCrashReporting : public CrashReporting {
public:
    void start() override { ++starts; }
    void flush(std::chrono::milliseconds timeout) override { flushTimeouts.append(timeout); }
    void captureError(const CapturedError& error, const QVariantMap& extras) override {
        captures.append({error, extras});
    }

    int starts = 0;
    QList<std::chrono::milliseconds> flushTimeouts;
    struct Capture {
        CapturedError error;
        QVariantMap extras;
    };
    QList<Capture> captures;
};

}  // namespace cv::testing

#pragma once

#include "telemetry/CrashReporting.h"

#include <QList>

namespace cv::testing {

// Counts starts and records the timeout of every flush.
class RecordingCrashReporting : public CrashReporting {
public:
    void start() override { ++starts; }
    void flush(std::chrono::milliseconds timeout) override { flushTimeouts.append(timeout); }

    int starts = 0;
    QList<std::chrono::milliseconds> flushTimeouts;
};

}  // namespace cv::testing

#pragma once

#include <QString>
#include <QVariantMap>

#include <chrono>

namespace cv {

// A handled error as the crash-report client reports it: its kind (the error type's name, e.g.
// "UpdateCheckError.network") and the text a user would read.
struct CapturedError {
    QString type;
    QString description;
};

// The crash-report client as the program drives it: started on opting in, flushed on stopping, and given the
// one kind of handled error the program reports. Main thread.
class CrashReporting {
public:
    virtual ~CrashReporting() = default;
    virtual void start() = 0;
    // Sends what is pending, waiting at most `timeout`.
    virtual void flush(std::chrono::milliseconds timeout) = 0;
    // Reports a handled error; each entry of `extras` becomes one extra value of the report. Callers capture
    // only while telemetry is started.
    virtual void captureError(const CapturedError& error, const QVariantMap& extras) = 0;
};

}  // namespace cv

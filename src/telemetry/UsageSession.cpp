#include "telemetry/UsageSession.h"

#include "telemetry/SessionId.h"

namespace cv {

namespace {

constexpr qint64 sessionTimeoutMSecs = 3600 * 1000;

}  // namespace

UsageSession::UsageSession(const Clock& clock)
    : clock_(clock), id_(newSessionId(clock)), lastEventTime_(clock.now()) {}

const QString& UsageSession::idForEventAt(const QDateTime& now) {
    if (lastEventTime_.msecsTo(now) > sessionTimeoutMSecs) {
        id_ = newSessionId(clock_);
    }
    lastEventTime_ = now;
    return id_;
}

}  // namespace cv

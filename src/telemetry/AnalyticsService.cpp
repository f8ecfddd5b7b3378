#include "telemetry/AnalyticsService.h"

#include "telemetry/UsageEventRequest.h"
#include "telemetry/UsageEvents.h"

namespace cv {

namespace {

constexpr std::chrono::milliseconds crashFlushTimeout{2000};

}  // namespace

AnalyticsService::AnalyticsService(Preferences& preferences, const Clock& clock, HttpClient& http,
                                   const SystemInfo& system, CrashReporting& crashReporting,
                                   AnalyticsConfig config)
    : preferences_(preferences)
    , clock_(clock)
    , http_(http)
    , system_(system)
    , crashReporting_(crashReporting)
    , config_(std::move(config))
    , session_(clock) {}

void AnalyticsService::start() {
    if (started_ || !preferences_.analyticsEnabled()) {
        return;
    }
    crashReporting_.start();
    started_ = true;
    track(UsageEvents::appLaunched, UsageEvents::appLaunchedProperties(system_));
}

void AnalyticsService::stop() {
    if (!started_) {
        return;
    }
    crashReporting_.flush(crashFlushTimeout);
    started_ = false;
}

void AnalyticsService::track(const QString& eventName, const QVariantMap& properties) {
    if (!started_) {
        return;
    }
    const QDateTime now = clock_.now();
    const UsageEvent event{now, session_.idForEventAt(now), eventName, properties};
    const std::optional<QByteArray> body = usageEventBody(event, system_);
    if (body && config_.canSend()) {
        http_.post(*config_.endpoint, usageEventHeaders(config_.appKey, system_), *body);
    }
}

}  // namespace cv

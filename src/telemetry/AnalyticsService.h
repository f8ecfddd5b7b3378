#pragma once

#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/SystemInfo.h"
#include "settings/Preferences.h"
#include "telemetry/AnalyticsConfig.h"
#include "telemetry/CrashReporting.h"
#include "telemetry/EventTracker.h"
#include "telemetry/UsageSession.h"

#include <QString>

namespace cv {

// Usage events, sent only while the user has opted in; the crash-report client is started and flushed along
// with them. Each event is one fire-and-forget request: nothing is queued, retried or persisted. Main thread.
class AnalyticsService final : public EventTracker {
public:
    AnalyticsService(Preferences& preferences, const Clock& clock, HttpClient& http, const SystemInfo& system,
                     CrashReporting& crashReporting, AnalyticsConfig config);

    // Starts when the user has opted in and it is not started yet; then sends app_launched.
    void start();
    // Flushes the crash-report client and stops sending.
    void stop();
    // Sends the event when started; does nothing otherwise. Property values are QString, integers or bool;
    // an event with any other value is dropped.
    void track(const QString& eventName, const QVariantMap& properties) override;

    bool isStarted() const { return started_; }
    const QString& sessionId() const { return session_.id(); }
    const AnalyticsConfig& config() const { return config_; }

private:
    Preferences& preferences_;
    const Clock& clock_;
    HttpClient& http_;
    const SystemInfo& system_;
    CrashReporting& crashReporting_;
    const AnalyticsConfig config_;
    UsageSession session_;
    bool started_ = false;
};

}  // namespace cv

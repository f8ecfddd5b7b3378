#pragma once

#include "platform/Clock.h"
#include "platform/HttpFetch.h"
#include "platform/SystemInfo.h"
#include "settings/Preferences.h"
#include "telemetry/AnalyticsService.h"
#include "telemetry/CrashReporting.h"
#include "update/UpdateCheckOutcome.h"

#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace cv {

// Learns whether a newer release exists: one GET of the maker's manifest, its version compared with the
// running one. Downloads and installs nothing. Holds no state between checks; checks are not serialised, each
// gets its own completion. Main thread.
//
// Made once by the resident, with its collaborators (kept by the caller for the service's lifetime) and the
// manifest URL: updateManifestUrlFromBuildSettings() in the program, a loopback URL in tests. Without a URL
// the build does not check for updates: isConfigured() is false, the automatic check does nothing and a
// requested one fails.
//
// Two ways in:
// - checkForUpdatesIfDue(), once per launch, shortly after start-up: checks when automatic checks are on and
//   a day has passed since the last automatic one; a newer version is emitted as updateAvailable and sent as
//   the update_available event; a failure is reported to the crash-report client only while telemetry is
//   started, and never shown.
// - checkForUpdates(completion), on the user's request: the caller shows the outcome; nothing is emitted,
//   sent or stored.
class UpdateCheckService : public QObject {
    Q_OBJECT

public:
    using Completion = std::function<void(const UpdateCheckOutcome&)>;

    struct Collaborators {
        HttpFetch& http;
        const SystemInfo& system;        // the running version
        Preferences& preferences;        // autoUpdateCheck, lastUpdateCheckDate
        const Clock& clock;              // the time of the last automatic check
        AnalyticsService& analytics;     // the update_available event; whether failures may be reported
        CrashReporting& crashReporting;  // failed automatic checks
    };

    // The least time between two automatic checks.
    static constexpr std::chrono::seconds automaticCheckInterval{86'400};

    UpdateCheckService(Collaborators collaborators, std::optional<QUrl> manifestUrl,
                       QObject* parent = nullptr);

    bool isConfigured() const { return manifestUrl_.has_value(); }
    const std::optional<QUrl>& manifestUrl() const { return manifestUrl_; }

    // Starts one check and returns at once. `completion` is called exactly once, on the main thread and never
    // from inside this call, unless the service is destroyed first.
    void checkForUpdates(Completion completion);
    // The automatic check (see above). The time it ends is stored as lastUpdateCheckDate whatever the
    // outcome.
    void checkForUpdatesIfDue();

Q_SIGNALS:
    // An automatic check found `update`, a newer version than the running one; emitted before the
    // update_available event is sent.
    void updateAvailable(const cv::UpdateCheckResult& update);

private:
    bool automaticCheckIsDue() const;
    void finishAutomaticCheck(const UpdateCheckOutcome& outcome);
    void complete(Completion completion, UpdateCheckOutcome outcome);

    Collaborators services_;
    const std::optional<QUrl> manifestUrl_;
};

}  // namespace cv

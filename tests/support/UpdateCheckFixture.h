#pragma once

#include "settings/PreferenceKeys.h"
#include "support/FakeSystemInfo.h"
#include "support/ManualClock.h"
#include "support/MemoryPreferenceStore.h"
#include "support/RecordingCrashReporting.h"
#include "support/RecordingHttpClient.h"
#include "telemetry/AnalyticsService.h"
#include "update/UpdateCheckService.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>
#include <optional>

namespace cv::testing {

// The update check's collaborators: preferences in memory, a manual clock, running version 1.4.2, telemetry
// whose events and crash captures are recorded, and the updates that services made here announced.
struct UpdateCheckFixture {
    MemoryPreferenceStore store;
    Preferences preferences{store};
    ManualClock clock;
    FakeSystemInfo system;
    RecordingCrashReporting crash;
    RecordingHttpClient eventRequests;
    AnalyticsService analytics{preferences,
                               clock,
                               eventRequests,
                               system,
                               crash,
                               {QStringLiteral("A-US-1234567890"),
                                QUrl(QStringLiteral("https://us.aptabase.example/api/v0/event")),
                                {}}};
    QList<UpdateCheckResult> posted;  // updateAvailable, as emitted

    std::unique_ptr<UpdateCheckService> service(HttpFetch& http, std::optional<QUrl> manifestUrl) {
        auto made = std::make_unique<UpdateCheckService>(
            UpdateCheckService::Collaborators{http, system, preferences, clock, analytics, crash},
            std::move(manifestUrl));
        QObject::connect(made.get(), &UpdateCheckService::updateAvailable, made.get(),
                         [this](const UpdateCheckResult& update) { posted.append(update); });
        return made;
    }

    void startTelemetry() {
        preferences.writeBool(PreferenceKeys::analyticsEnabled, true);
        analytics.start();
    }

    // The usage events sent since telemetry started, app_launched left out, as name and properties.
    QList<std::pair<QString, QVariantMap>> sentEvents() const {
        QList<std::pair<QString, QVariantMap>> events;
        for (const auto& request : eventRequests.requests) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            const QString name = body.value(u"eventName").toString();
            if (name != u"app_launched") {
                events.append({name, body.value(u"props").toObject().toVariantMap()});
            }
        }
        return events;
    }
};

// Runs one requested check and waits for its outcome; none when it did not come in time.
inline std::optional<UpdateCheckOutcome> outcomeOfCheck(UpdateCheckService& service,
                                                        const std::function<void()>& answer = {}) {
    // Shared with the completion, which may still come after a timeout here.
    auto outcome = std::make_shared<std::optional<UpdateCheckOutcome>>();
    service.checkForUpdates([outcome](const UpdateCheckOutcome& received) { *outcome = received; });
    if (answer) {
        answer();
    }
    if (!QTest::qWaitFor([&] { return outcome->has_value(); }, 15'000)) {
        return std::nullopt;
    }
    return *outcome;
}

// A manifest of `version` with its required keys.
inline QByteArray manifestOf(const QString& version) {
    const QJsonObject manifest{
        {QStringLiteral("version"), version},
        {QStringLiteral("downloadUrl"),
         QStringLiteral("https://updates.example/Cindervault-%1.tar.xz").arg(version)}};
    return QJsonDocument(manifest).toJson();
}

}  // namespace cv::testing

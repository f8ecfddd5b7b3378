#include "telemetry/UsageEvents.h"

#include "telemetry/SystemFacts.h"

namespace cv::UsageEvents {

namespace {

QString bundleIdOrUnknown(const std::optional<QString>& bundleId) {
    return bundleId && !bundleId->isEmpty() ? *bundleId : QStringLiteral("unknown");
}

}  // namespace

EventProperties appLaunchedProperties(const SystemInfo& system) {
    return {
        {QStringLiteral("version"), currentAppVersion(system)},
        {QStringLiteral("build"), currentBuildNumber(system)},
        // Named "macos" on every platform: the dashboards key on it.
        {QStringLiteral("macos"), osVersionString(system)},
        {QStringLiteral("locale"), system.localeIdentifier()},
    };
}

EventProperties searchOpenedProperties(const std::optional<QString>& activeAppBundleId) {
    return {{QStringLiteral("active_app_bundle_id"), bundleIdOrUnknown(activeAppBundleId)}};
}

EventProperties searchExecutedProperties(qsizetype resultCount, qsizetype queryLength,
                                         const std::optional<QString>& activeAppBundleId) {
    return {
        {QStringLiteral("result_count"), resultCount},
        {QStringLiteral("query_length"), queryLength},
        {QStringLiteral("active_app_bundle_id"), bundleIdOrUnknown(activeAppBundleId)},
    };
}

EventProperties menuItemActivatedProperties(qsizetype rankPosition, bool hadShortcut,
                                            const std::optional<QString>& activeAppBundleId) {
    return {
        {QStringLiteral("rank_position"), rankPosition},
        {QStringLiteral("had_shortcut"), hadShortcut},
        {QStringLiteral("active_app_bundle_id"), bundleIdOrUnknown(activeAppBundleId)},
    };
}

EventProperties settingsChangedProperties(const QString& settingKey) {
    return {{QStringLiteral("setting_key"), settingKey}};
}

EventProperties updateProperties(const QString& currentVersion, const QString& latestVersion) {
    return {
        {QStringLiteral("current_version"), currentVersion},
        {QStringLiteral("latest_version"), latestVersion},
    };
}

}  // namespace cv::UsageEvents

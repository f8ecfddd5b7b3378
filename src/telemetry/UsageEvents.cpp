#include "telemetry/UsageEvents.h"

#include "telemetry/SystemFacts.h"

namespace cv::UsageEvents {

namespace {

QString bundleIdOrUnknown(const std::optional<QString>& bundleId) {
    return bundleId && !bundleId->isEmpty() ? *bundleId : QStringLiteral("unknown");
}

}  // namespace

QVariantMap appLaunchedProperties(const SystemInfo& system) {
    return {
        {QStringLiteral("version"), currentAppVersion(system)},
        {QStringLiteral("build"), currentBuildNumber(system)},
        // Named "macos" on every platform: the dashboards key on it.
        {QStringLiteral("macos"), osVersionString(system)},
        {QStringLiteral("locale"), system.localeIdentifier()},
    };
}

QVariantMap searchOpenedProperties(const std::optional<QString>& activeAppBundleId) {
    return {{QStringLiteral("active_app_bundle_id"), bundleIdOrUnknown(activeAppBundleId)}};
}

QVariantMap searchExecutedProperties(qsizetype resultCount, qsizetype queryLength,
                                     const std::optional<QString>& activeAppBundleId) {
    return {
        {QStringLiteral("result_count"), QVariant::fromValue(qint64(resultCount))},
        {QStringLiteral("query_length"), QVariant::fromValue(qint64(queryLength))},
        {QStringLiteral("active_app_bundle_id"), bundleIdOrUnknown(activeAppBundleId)},
    };
}

QVariantMap menuItemActivatedProperties(qsizetype rankPosition, bool hadShortcut,
                                        const std::optional<QString>& activeAppBundleId) {
    return {
        {QStringLiteral("rank_position"), QVariant::fromValue(qint64(rankPosition))},
        {QStringLiteral("had_shortcut"), hadShortcut},
        {QStringLiteral("active_app_bundle_id"), bundleIdOrUnknown(activeAppBundleId)},
    };
}

QVariantMap settingsChangedProperties(const QString& settingKey) {
    return {{QStringLiteral("setting_key"), settingKey}};
}

QVariantMap updateProperties(const QString& currentVersion, const QString& latestVersion) {
    return {
        {QStringLiteral("current_version"), currentVersion},
        {QStringLiteral("latest_version"), latestVersion},
    };
}

}  // namespace cv::UsageEvents

#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QVariantMap>
#include "platform/SystemInfo.h"

#include <optional>

namespace cv::UsageEvents {

inline constexpr QLatin1StringView appLaunched{"app_launched"};
inline constexpr QLatin1StringView searchOpened{"search_opened"};
inline constexpr QLatin1StringView searchExecuted{"search_executed"};
inline constexpr QLatin1StringView menuItemActivated{"menu_item_activated"};
inline constexpr QLatin1StringView settingsChanged{"settings_changed"};
inline constexpr QLatin1StringView updateAvailable{"update_available"};
inline constexpr QLatin1StringView updateInstallStarted{"update_install_started"};

// The properties of each event. They take counts, flags and identifiers only: no event carries search text,
// menu titles or menu contents. A missing or empty bundle identifier is sent as "unknown".
QVariantMap appLaunchedProperties(const SystemInfo& system);
QVariantMap searchOpenedProperties(const std::optional<QString>& activeAppBundleId);
QVariantMap searchExecutedProperties(qsizetype resultCount, qsizetype queryLength,
                                     const std::optional<QString>& activeAppBundleId);
QVariantMap menuItemActivatedProperties(qsizetype rankPosition, bool hadShortcut,
                                        const std::optional<QString>& activeAppBundleId);
QVariantMap settingsChangedProperties(const QString& settingKey);
// For update_available and update_install_started.
QVariantMap updateProperties(const QString& currentVersion, const QString& latestVersion);

}  // namespace cv::UsageEvents

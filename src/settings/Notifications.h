#pragma once

#include <QLatin1StringView>

// The names posted on the NotificationCenter.
namespace cv::Notifications {

inline constexpr QLatin1StringView hotkeyModeChanged{"hotkeyModeChanged"};
inline constexpr QLatin1StringView menuBarIconVisibilityChanged{"menuBarIconVisibilityChanged"};
inline constexpr QLatin1StringView analyticsOptInChanged{"analyticsOptInChanged"};
inline constexpr QLatin1StringView updateAvailable{"updateAvailable"};

}  // namespace cv::Notifications

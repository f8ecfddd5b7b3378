#pragma once

#include <QLatin1StringView>

namespace cv::PreferenceKeys {

inline constexpr QLatin1StringView hasLaunchedBefore{"hasLaunchedBefore"};
inline constexpr QLatin1StringView hotkeyMode{"hotkeyMode"};
inline constexpr QLatin1StringView customHotkeyKeyCode{"customHotkeyKeyCode"};
inline constexpr QLatin1StringView customHotkeyModifiers{"customHotkeyModifiers"};
inline constexpr QLatin1StringView hideMenuBarIcon{"hideMenuBarIcon"};
inline constexpr QLatin1StringView launchAtLogin{"launchAtLogin"};
inline constexpr QLatin1StringView appearance{"appearance"};
inline constexpr QLatin1StringView analyticsEnabled{"analyticsEnabled"};
inline constexpr QLatin1StringView autoUpdateCheck{"autoUpdateCheck"};
inline constexpr QLatin1StringView lastUpdateCheckDate{"lastUpdateCheckDate"};
inline constexpr QLatin1StringView menuItemUsage{"menuItemUsage"};

}  // namespace cv::PreferenceKeys

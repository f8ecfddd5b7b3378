#pragma once

#include <QtGlobal>

namespace cv::platform {

enum class ShortcutStyle {
    Glyphs,   // ⌃⌥⇧⌘S
    Desktop,  // Ctrl+Shift+S
};

#if defined(Q_OS_MACOS)
// The Apple menu and the application menu lead every menu bar.
inline constexpr int leadingMenuBarEntriesToSkip = 2;
inline constexpr ShortcutStyle shortcutStyle = ShortcutStyle::Glyphs;
inline constexpr const char* osName = "macOS";
#else
// Linux menu bars have no system entries.
inline constexpr int leadingMenuBarEntriesToSkip = 0;
inline constexpr ShortcutStyle shortcutStyle = ShortcutStyle::Desktop;
inline constexpr const char* osName = "Linux";
#endif

}  // namespace cv::platform

#pragma once

#include <QString>

#include <optional>

namespace cv {

// How the search panel is opened, stored by its raw string.
enum class HotkeyMode { doubleTapCommand, doubleTapOption, customShortcut };

QString rawValue(HotkeyMode mode);
// None for any other string.
std::optional<HotkeyMode> hotkeyModeFromRaw(const QString& raw);
// The mode a stored value selects: a missing or unknown string selects a double tap of Command.
HotkeyMode hotkeyModeFromStored(const std::optional<QString>& stored);

}  // namespace cv

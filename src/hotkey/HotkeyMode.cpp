#include "hotkey/HotkeyMode.h"

namespace cv {

QString rawValue(HotkeyMode mode) {
    switch (mode) {
        case HotkeyMode::doubleTapOption:
            return QStringLiteral("doubleTapOption");
        case HotkeyMode::customShortcut:
            return QStringLiteral("customShortcut");
        case HotkeyMode::doubleTapCommand:
            break;
    }
    return QStringLiteral("doubleTapCommand");
}

std::optional<HotkeyMode> hotkeyModeFromRaw(const QString& raw) {
    for (const HotkeyMode mode :
         {HotkeyMode::doubleTapCommand, HotkeyMode::doubleTapOption, HotkeyMode::customShortcut}) {
        if (raw == rawValue(mode)) {
            return mode;
        }
    }
    return std::nullopt;
}

HotkeyMode hotkeyModeFromStored(const std::optional<QString>& stored) {
    return stored ? hotkeyModeFromRaw(*stored).value_or(HotkeyMode::doubleTapCommand)
                  : HotkeyMode::doubleTapCommand;
}

}  // namespace cv

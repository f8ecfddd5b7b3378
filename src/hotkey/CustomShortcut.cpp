#include "hotkey/CustomShortcut.h"

#include "settings/PreferenceKeys.h"

namespace cv {

std::optional<CustomShortcut> CustomShortcut::load(const Preferences& preferences) {
    if (!preferences.contains(PreferenceKeys::customHotkeyKeyCode)) {
        return std::nullopt;
    }
    const qint64 keyCode = preferences.readInteger(PreferenceKeys::customHotkeyKeyCode);
    const qint64 modifiers = preferences.readInteger(PreferenceKeys::customHotkeyModifiers);
    if (keyCode < 0 || keyCode > 65535 || modifiers < 1) {
        return std::nullopt;
    }
    return CustomShortcut{quint16(keyCode), quint64(modifiers)};
}

void CustomShortcut::save(Preferences& preferences) const {
    preferences.writeInteger(PreferenceKeys::customHotkeyKeyCode, keyCode);
    // Stored as the signed 64-bit integer of the same bits.
    preferences.writeInteger(PreferenceKeys::customHotkeyModifiers, qint64(modifiers));
}

}  // namespace cv

#pragma once

#include "settings/Preferences.h"

#include <QtGlobal>

#include <optional>

namespace cv {

// One key pressed together with an exact set of modifiers.
struct CustomShortcut {
    quint16 keyCode = 0;  // canonical virtual key code
    quint64 modifiers =
        0;  // modifier-flag word; only Shift, Control, Option and Command take part in matching

    // Only the four modifiers that take part in matching.
    static constexpr quint64 modifierMask = 0x1E0000;

    // The stored shortcut: present only when a key code is stored, lies in 0…65535, and the modifier value is
    // at least 1.
    static std::optional<CustomShortcut> load(const Preferences& preferences);
    void save(Preferences& preferences) const;

    friend bool operator==(const CustomShortcut&, const CustomShortcut&) = default;
};

}  // namespace cv

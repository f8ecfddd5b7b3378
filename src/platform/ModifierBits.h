#pragma once

#include <QtGlobal>

namespace cv {

// The modifier vocabulary shared by the accessibility and keyboard backends and the core.

// Bits of a menu item's command modifiers, as the accessibility interface reports them.
namespace MenuModifier {
inline constexpr qint64 shift = 1;
inline constexpr qint64 option = 2;
inline constexpr qint64 control = 4;
inline constexpr qint64 noCommand = 8;
}  // namespace MenuModifier

// Bits of a keyboard event's modifier-flag word.
namespace ModifierFlag {
inline constexpr quint64 capsLock = 0x10000;
inline constexpr quint64 shift = 0x20000;
inline constexpr quint64 control = 0x40000;
inline constexpr quint64 option = 0x80000;
inline constexpr quint64 command = 0x100000;
}  // namespace ModifierFlag

}  // namespace cv

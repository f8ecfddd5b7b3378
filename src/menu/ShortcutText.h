#pragma once

#include "platform/PlatformTraits.h"

#include <QHash>
#include <QString>

#include <optional>

namespace cv {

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

using platform::ShortcutStyle;

// Display text of a menu shortcut, from a command character (non-empty) or a virtual key code. The glyph form
// reads ⌃⌥⇧⌘ then the key (⇧⌘S); the desktop form names the modifiers Ctrl, Alt, Shift, Super (Command is
// Ctrl, Control is Super, Option is Alt) and joins them with "+" (Ctrl+Shift+S).
QString shortcutText(const QString& commandCharacter, qint64 modifiers,
                     ShortcutStyle style = platform::shortcutStyle);
QString shortcutText(int virtualKeyCode, qint64 modifiers, ShortcutStyle style = platform::shortcutStyle);

// The glyph name of a special command character (function keys, arrows, ...), by its first scalar.
std::optional<QString> specialKeyText(const QString& commandCharacter);

// Virtual key code → glyph text of the non-character keys.
const QHash<int, QString>& virtualKeyNames();

// The modifiers of a keyboard event's flag word, as glyphs in the order ⌃ ⌥ ⇧ ⌘.
QString modifierGlyphs(quint64 flags);

}  // namespace cv

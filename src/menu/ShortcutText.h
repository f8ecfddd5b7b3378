#pragma once

#include "platform/KeyboardLayout.h"
#include "platform/ModifierBits.h"
#include "platform/PlatformTraits.h"

#include <QHash>
#include <QString>

#include <optional>

namespace cv {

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

// The character a key types in the current layout, upper-cased; "?" when it types none.
QString keyCharacter(quint16 keyCode, KeyboardLayout& layout);

// Display text of a key pressed with a keyboard event's flag word (a custom shortcut): the glyph form
// (⌥⇧F5, ⌘K) or the desktop form (Alt+Shift+F5, Ctrl+K). The key is its name from virtualKeyNames, else
// its keyCharacter.
QString keyShortcutText(quint16 keyCode, quint64 flags, KeyboardLayout& layout,
                        ShortcutStyle style = platform::shortcutStyle);

}  // namespace cv

#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace cv {

// The key of a menu shortcut in the canonical key space: its (lower-case) character, or, for a key that types
// none, its canonical virtual key code.
struct MenuKey {
    QString character;              // e.g. "z", ","; empty when virtualKey is set
    std::optional<int> virtualKey;  // e.g. 96 for F5, 117 for Delete

    friend bool operator==(const MenuKey&, const MenuKey&) = default;
};

// The key that toolkits name `name` in a menu shortcut: an X keysym name ("Page_Down", "minus") or Qt's
// portable name ("PgDown", "Del"), both of which name keys that type no character, when `keysymName`; else
// only Qt's portable names and the key's own character ("-", "/", "S"). PC keys without a virtual key code
// (Insert, Print, Pause, Menu, F13 and above) give the function-key character menus carry for them. None
// when the key has no place in the canonical key space. What the accessibility reader and the menu sources
// share, so that the same item gives the same shortcut whichever read it.
std::optional<MenuKey> menuKeyNamed(const QString& name, bool keysymName);

// A menu shortcut: its key and the modifier bits of MenuModifier (platform/ModifierBits.h).
struct MenuKeyStroke {
    MenuKey key;
    qint64 modifiers = 0;
};

// Parses an accelerator in GTK's syntax (gtk_accelerator_parse): modifiers in angle brackets, then a keysym
// name or the key's character: "<Primary><Shift>z", "<Alt>F8", "F11", "<Control>plus". None when it names no
// key or the key has no place in the canonical key space.
std::optional<MenuKeyStroke> parseGtkAccelerator(const QString& accelerator);

}  // namespace cv

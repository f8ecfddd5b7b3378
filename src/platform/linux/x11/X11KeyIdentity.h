#pragma once

#include <QtGlobal>

namespace cv {

// The part a key plays in the modifier word. Inert keys (level shifts, Num Lock) take no part in it and
// are no key-down either.
enum class ModifierKey : quint8 { None, Shift, Command, Control, Option, CapsLock, Inert };

// The canonical key code of keys outside the canonical key space: the macOS space leaves it unused.
inline constexpr quint16 unknownKeyCode = 0xFFFF;

// What the event source needs of a key: its canonical (macOS virtual) key code and its modifier part.
struct KeyIdentity {
    quint16 keyCode = unknownKeyCode;
    ModifierKey modifier = ModifierKey::None;

    friend bool operator==(const KeyIdentity&, const KeyIdentity&) = default;
};

// The identity of the key whose unshifted symbol is `keysym`. Letters of either case name the same key;
// keypad keys are keypad codes whether Num Lock is on or not.
KeyIdentity identifyKeysym(quint32 keysym);

}  // namespace cv

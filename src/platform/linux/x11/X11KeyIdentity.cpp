#include "platform/linux/x11/X11KeyIdentity.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <array>

namespace cv {

namespace {

// a to z, and 0 to 9, in the canonical key space (the ANSI keyboard's positions).
constexpr std::array<quint16, 26> letterCodes = {0,  11, 8,  2,  14, 3, 5,  4,  34, 38, 40, 37, 46,
                                                 45, 31, 35, 12, 15, 1, 17, 32, 9,  13, 7,  16, 6};
constexpr std::array<quint16, 10> digitCodes = {29, 18, 19, 20, 21, 23, 22, 26, 28, 25};

struct KeysymCode {
    quint32 keysym;
    quint16 keyCode;
};

// Every other key with a canonical code, sorted by keysym.
constexpr std::array otherCodes = {
    KeysymCode{XKB_KEY_space, 49},
    KeysymCode{XKB_KEY_apostrophe, 39},
    KeysymCode{XKB_KEY_comma, 43},
    KeysymCode{XKB_KEY_minus, 27},
    KeysymCode{XKB_KEY_period, 47},
    KeysymCode{XKB_KEY_slash, 44},
    KeysymCode{XKB_KEY_semicolon, 41},
    KeysymCode{XKB_KEY_equal, 24},
    KeysymCode{XKB_KEY_bracketleft, 33},
    KeysymCode{XKB_KEY_backslash, 42},
    KeysymCode{XKB_KEY_bracketright, 30},
    KeysymCode{XKB_KEY_grave, 50},
    KeysymCode{XKB_KEY_ISO_Left_Tab, 48},
    KeysymCode{XKB_KEY_BackSpace, 51},
    KeysymCode{XKB_KEY_Tab, 48},
    KeysymCode{XKB_KEY_Return, 36},
    KeysymCode{XKB_KEY_Escape, 53},
    KeysymCode{XKB_KEY_Home, 115},
    KeysymCode{XKB_KEY_Left, 123},
    KeysymCode{XKB_KEY_Up, 126},
    KeysymCode{XKB_KEY_Right, 124},
    KeysymCode{XKB_KEY_Down, 125},
    KeysymCode{XKB_KEY_Prior, 116},
    KeysymCode{XKB_KEY_Next, 121},
    KeysymCode{XKB_KEY_End, 119},
    KeysymCode{XKB_KEY_Insert, 114},
    KeysymCode{XKB_KEY_Help, 114},
    KeysymCode{XKB_KEY_KP_Enter, 76},
    // The keypad's navigation symbols are its unshifted level while Num Lock is off: still the digit keys.
    KeysymCode{XKB_KEY_KP_Home, 89},
    KeysymCode{XKB_KEY_KP_Left, 86},
    KeysymCode{XKB_KEY_KP_Up, 91},
    KeysymCode{XKB_KEY_KP_Right, 88},
    KeysymCode{XKB_KEY_KP_Down, 84},
    KeysymCode{XKB_KEY_KP_Prior, 92},
    KeysymCode{XKB_KEY_KP_Next, 85},
    KeysymCode{XKB_KEY_KP_End, 83},
    KeysymCode{XKB_KEY_KP_Begin, 87},
    KeysymCode{XKB_KEY_KP_Insert, 82},
    KeysymCode{XKB_KEY_KP_Delete, 65},
    KeysymCode{XKB_KEY_KP_Multiply, 67},
    KeysymCode{XKB_KEY_KP_Add, 69},
    KeysymCode{XKB_KEY_KP_Subtract, 78},
    KeysymCode{XKB_KEY_KP_Decimal, 65},
    KeysymCode{XKB_KEY_KP_Divide, 75},
    KeysymCode{XKB_KEY_KP_0, 82},
    KeysymCode{XKB_KEY_KP_1, 83},
    KeysymCode{XKB_KEY_KP_2, 84},
    KeysymCode{XKB_KEY_KP_3, 85},
    KeysymCode{XKB_KEY_KP_4, 86},
    KeysymCode{XKB_KEY_KP_5, 87},
    KeysymCode{XKB_KEY_KP_6, 88},
    KeysymCode{XKB_KEY_KP_7, 89},
    KeysymCode{XKB_KEY_KP_8, 91},
    KeysymCode{XKB_KEY_KP_9, 92},
    KeysymCode{XKB_KEY_KP_Equal, 81},
    KeysymCode{XKB_KEY_F1, 122},
    KeysymCode{XKB_KEY_F2, 120},
    KeysymCode{XKB_KEY_F3, 99},
    KeysymCode{XKB_KEY_F4, 118},
    KeysymCode{XKB_KEY_F5, 96},
    KeysymCode{XKB_KEY_F6, 97},
    KeysymCode{XKB_KEY_F7, 98},
    KeysymCode{XKB_KEY_F8, 100},
    KeysymCode{XKB_KEY_F9, 101},
    KeysymCode{XKB_KEY_F10, 109},
    KeysymCode{XKB_KEY_F11, 103},
    KeysymCode{XKB_KEY_F12, 111},
    KeysymCode{XKB_KEY_F13, 105},
    KeysymCode{XKB_KEY_F14, 107},
    KeysymCode{XKB_KEY_F15, 113},
    KeysymCode{XKB_KEY_F16, 106},
    KeysymCode{XKB_KEY_F17, 64},
    KeysymCode{XKB_KEY_F18, 79},
    KeysymCode{XKB_KEY_F19, 80},
    KeysymCode{XKB_KEY_F20, 90},
    KeysymCode{XKB_KEY_Delete, 117},
};
static_assert(std::is_sorted(otherCodes.begin(), otherCodes.end(),
                             [](KeysymCode a, KeysymCode b) { return a.keysym < b.keysym; }));

ModifierKey modifierOf(quint32 keysym) {
    switch (keysym) {
        case XKB_KEY_Shift_L:
        case XKB_KEY_Shift_R:
            return ModifierKey::Shift;
        case XKB_KEY_Control_L:
        case XKB_KEY_Control_R:
            return ModifierKey::Command;
        case XKB_KEY_Super_L:
        case XKB_KEY_Super_R:
        case XKB_KEY_Meta_L:
        case XKB_KEY_Meta_R:
            return ModifierKey::Control;
        case XKB_KEY_Alt_L:
        case XKB_KEY_Alt_R:
            return ModifierKey::Option;
        case XKB_KEY_Caps_Lock:
            return ModifierKey::CapsLock;
        case XKB_KEY_ISO_Level3_Shift:
        case XKB_KEY_ISO_Level5_Shift:
        case XKB_KEY_Mode_switch:
        case XKB_KEY_Num_Lock:
        case XKB_KEY_Hyper_L:
        case XKB_KEY_Hyper_R:
            return ModifierKey::Inert;
        default:
            return ModifierKey::None;
    }
}

quint16 keyCodeOf(quint32 keysym) {
    if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z) {
        return letterCodes[keysym - XKB_KEY_a];
    }
    if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z) {
        return letterCodes[keysym - XKB_KEY_A];
    }
    if (keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9) {
        return digitCodes[keysym - XKB_KEY_0];
    }
    const auto* found =
        std::lower_bound(otherCodes.begin(), otherCodes.end(), keysym,
                         [](KeysymCode entry, quint32 wanted) { return entry.keysym < wanted; });
    return found != otherCodes.end() && found->keysym == keysym ? found->keyCode : unknownKeyCode;
}

}  // namespace

KeyIdentity identifyKeysym(quint32 keysym) {
    const ModifierKey modifier = modifierOf(keysym);
    return KeyIdentity{modifier == ModifierKey::None ? keyCodeOf(keysym) : unknownKeyCode, modifier};
}

}  // namespace cv

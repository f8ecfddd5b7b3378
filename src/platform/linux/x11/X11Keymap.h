#pragma once

#include "platform/linux/x11/X11KeyIdentity.h"

#include <array>
#include <span>

#include <xcb/xcb.h>

namespace cv {

class XcbConnection;

// Keycode → key identity, by the first (unshifted, group 1) keysym the server's keyboard map gives each
// keycode. Keycodes without one are unknown keys.
class X11Keymap {
public:
    X11Keymap() = default;

    // From a keyboard map as GetKeyboardMapping answers it: `keysymsPerKeycode` keysyms for each keycode
    // from `firstKeycode` on.
    static X11Keymap fromKeysyms(xcb_keycode_t firstKeycode, quint8 keysymsPerKeycode,
                                 std::span<const xcb_keysym_t> keysyms);
    // The server's current map; all keys unknown when it does not answer.
    static X11Keymap fetch(const XcbConnection& connection);

    KeyIdentity key(xcb_keycode_t keycode) const { return keys_[keycode]; }

private:
    std::array<KeyIdentity, 256> keys_{};
};

}  // namespace cv

#pragma once

#include "platform/KeyEventSource.h"
#include "platform/linux/x11/X11Keymap.h"

#include <array>
#include <bitset>
#include <optional>

#include <xcb/xinput.h>

namespace cv {

// The session keyboard as XInput 2 raw events show it, turned into the events of a KeyEventSource. Keeps
// which keys are down rather than counting releases: XTEST releases a modifier twice, and a press of a key
// already down is an auto-repeat. Modifier keys change the modifier word (left and right alike, a bit set
// while any key of it is down) and become FlagsChanged events; other presses, repeats included, become
// KeyDown events; a repeated modifier, a release of a key that is not down and inert keys become nothing.
// Caps Lock follows the server's lock: set when pressed, cleared on the release of a press that found it
// set. Fixed-size state: no call allocates.
class X11KeyTracker {
public:
    using KeysDown = std::bitset<256>;

    // Applies to presses from now on; a key already down is released as what it was pressed as.
    void setKeymap(const X11Keymap& keymap) { keymap_ = keymap; }
    // Starts over with `down` held (as QueryKeymap answers) and the server's Caps Lock state.
    void reset(const KeysDown& down, bool capsLocked);

    // A raw key press or release (both events share one layout).
    std::optional<KeyEvent> translate(const xcb_input_raw_key_press_event_t& event);
    std::optional<KeyEvent> press(xcb_keycode_t keycode);
    std::optional<KeyEvent> release(xcb_keycode_t keycode);

    bool isDown(xcb_keycode_t keycode) const { return down_.test(keycode); }
    quint64 flags() const;

private:
    X11Keymap keymap_;
    KeysDown down_;
    std::array<ModifierKey, 256> pressedAs_{};
    // How many keys of each part are down, by ModifierKey.
    std::array<quint16, 7> partsDown_{};
    bool capsLocked_ = false;
    bool capsWasLocked_ = false;
};

}  // namespace cv

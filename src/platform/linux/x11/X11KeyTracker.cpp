#include "platform/linux/x11/X11KeyTracker.h"

#include "platform/ModifierBits.h"

namespace cv {

namespace {

constexpr KeyEvent flagsChanged(quint64 flags) {
    return KeyEvent{KeyEvent::Type::FlagsChanged, flags, 0};
}

}  // namespace

void X11KeyTracker::reset(const KeysDown& down, bool capsLocked) {
    down_ = down;
    partsDown_ = {};
    for (size_t keycode = 0; keycode < down.size(); ++keycode) {
        if (down.test(keycode)) {
            pressedAs_[keycode] = keymap_.key(xcb_keycode_t(keycode)).modifier;
            ++partsDown_[size_t(pressedAs_[keycode])];
        }
    }
    capsLocked_ = capsLocked;
    capsWasLocked_ = false;
}

std::optional<KeyEvent> X11KeyTracker::translate(const xcb_input_raw_key_press_event_t& event) {
    const auto keycode = xcb_keycode_t(event.detail);
    return event.event_type == XCB_INPUT_RAW_KEY_PRESS ? press(keycode) : release(keycode);
}

std::optional<KeyEvent> X11KeyTracker::press(xcb_keycode_t keycode) {
    const KeyIdentity key = keymap_.key(keycode);
    if (down_.test(keycode)) {
        if (pressedAs_[keycode] != ModifierKey::None) {
            return std::nullopt;
        }
        return KeyEvent{KeyEvent::Type::KeyDown, flags(), key.keyCode};
    }
    down_.set(keycode);
    pressedAs_[keycode] = key.modifier;
    ++partsDown_[size_t(key.modifier)];
    switch (key.modifier) {
        case ModifierKey::None:
            return KeyEvent{KeyEvent::Type::KeyDown, flags(), key.keyCode};
        case ModifierKey::Inert:
            return std::nullopt;
        case ModifierKey::CapsLock:
            capsWasLocked_ = capsLocked_;
            capsLocked_ = true;
            break;
        default:
            break;
    }
    return flagsChanged(flags());
}

std::optional<KeyEvent> X11KeyTracker::release(xcb_keycode_t keycode) {
    if (!down_.test(keycode)) {
        return std::nullopt;
    }
    down_.reset(keycode);
    const ModifierKey modifier = pressedAs_[keycode];
    --partsDown_[size_t(modifier)];
    switch (modifier) {
        case ModifierKey::None:
        case ModifierKey::Inert:
            return std::nullopt;
        case ModifierKey::CapsLock:
            capsLocked_ = capsLocked_ && !capsWasLocked_;
            break;
        default:
            break;
    }
    return flagsChanged(flags());
}

quint64 X11KeyTracker::flags() const {
    using enum ModifierKey;
    return (partsDown_[size_t(Shift)] ? ModifierFlag::shift : 0) |
           (partsDown_[size_t(Command)] ? ModifierFlag::command : 0) |
           (partsDown_[size_t(Control)] ? ModifierFlag::control : 0) |
           (partsDown_[size_t(Option)] ? ModifierFlag::option : 0) |
           (capsLocked_ ? ModifierFlag::capsLock : 0);
}

}  // namespace cv

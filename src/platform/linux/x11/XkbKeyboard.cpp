#include "platform/linux/x11/XkbKeyboard.h"

#include "platform/linux/x11/XcbConnection.h"

// The XKB header names a field "explicit"; C++ reserves the word.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace cv {

std::optional<XkbKeyboard> XkbKeyboard::open(const XcbConnection& connection) {
    xcb_connection_t* x = connection.get();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(x, &xcb_xkb_id);
    if (!extension || !extension->present) {
        return std::nullopt;
    }
    const XcbPointer<xcb_xkb_use_extension_reply_t> use =
        connection.reply(xcb_xkb_use_extension_reply, xcb_xkb_use_extension(x, 1, 0));
    if (!use || !use->supported) {
        return std::nullopt;
    }
    // Whole events: none of these needs details.
    constexpr quint16 events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                               XCB_XKB_EVENT_TYPE_CONTROLS_NOTIFY;
    constexpr quint16 mapParts = XCB_XKB_MAP_PART_KEY_SYMS;
    const xcb_xkb_select_events_details_t noDetails{};
    xcb_xkb_select_events_aux(x, XCB_XKB_ID_USE_CORE_KBD, events, 0, events, mapParts, mapParts, &noDetails);
    return XkbKeyboard(connection, extension->first_event);
}

RepeatControls XkbKeyboard::repeatControls() const {
    const XcbPointer<xcb_xkb_get_controls_reply_t> controls = connection_->reply(
        xcb_xkb_get_controls_reply, xcb_xkb_get_controls(connection_->get(), XCB_XKB_ID_USE_CORE_KBD));
    if (!controls) {
        return {};
    }
    RepeatControls repeat{(controls->enabledControls & XCB_XKB_BOOL_CTRL_REPEAT_KEYS) != 0,
                          controls->repeatDelay,
                          controls->repeatInterval,
                          {}};
    for (size_t keycode = 0; keycode < repeat.repeatingKeys.size(); ++keycode) {
        repeat.repeatingKeys[keycode] = (controls->perKeyRepeat[keycode / 8] >> (keycode % 8)) & 1;
    }
    return repeat;
}

bool XkbKeyboard::capsLocked() const {
    const XcbPointer<xcb_xkb_get_state_reply_t> state = connection_->reply(
        xcb_xkb_get_state_reply, xcb_xkb_get_state(connection_->get(), XCB_XKB_ID_USE_CORE_KBD));
    return state && (state->lockedMods & XCB_MOD_MASK_LOCK) != 0;
}

XkbKeyboard::Change XkbKeyboard::changeOf(const xcb_generic_event_t& event) const {
    if ((event.response_type & 0x7F) != firstEvent_) {
        return Change::None;
    }
    // Every XKB event tells its kind in its second byte.
    switch (event.pad0) {
        case XCB_XKB_NEW_KEYBOARD_NOTIFY:
        case XCB_XKB_MAP_NOTIFY:
            return Change::Keymap;
        case XCB_XKB_CONTROLS_NOTIFY:
            return Change::Controls;
        default:
            return Change::None;
    }
}

}  // namespace cv

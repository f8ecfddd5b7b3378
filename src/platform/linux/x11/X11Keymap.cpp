#include "platform/linux/x11/X11Keymap.h"

#include "platform/linux/x11/XcbConnection.h"

namespace cv {

X11Keymap X11Keymap::fromKeysyms(xcb_keycode_t firstKeycode, quint8 keysymsPerKeycode,
                                 std::span<const xcb_keysym_t> keysyms) {
    X11Keymap keymap;
    if (keysymsPerKeycode == 0) {
        return keymap;
    }
    for (size_t at = 0, keycode = firstKeycode; at < keysyms.size() && keycode < keymap.keys_.size();
         at += keysymsPerKeycode, ++keycode) {
        keymap.keys_[keycode] = identifyKeysym(keysyms[at]);
    }
    return keymap;
}

X11Keymap X11Keymap::fetch(const XcbConnection& connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection.get());
    const auto count = quint8(setup->max_keycode - setup->min_keycode + 1);
    const XcbPointer<xcb_get_keyboard_mapping_reply_t> map =
        connection.reply(xcb_get_keyboard_mapping_reply,
                         xcb_get_keyboard_mapping(connection.get(), setup->min_keycode, count));
    if (!map) {
        return {};
    }
    return fromKeysyms(setup->min_keycode, map->keysyms_per_keycode,
                       {xcb_get_keyboard_mapping_keysyms(map.get()),
                        size_t(xcb_get_keyboard_mapping_keysyms_length(map.get()))});
}

}  // namespace cv

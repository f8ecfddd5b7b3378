#include "platform/linux/x11/XkbKeyboardLayout.h"

#include "platform/linux/x11/X11KeyIdentity.h"
#include "platform/linux/x11/XcbConnection.h"
#include "util/Logging.h"

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace cv {

namespace {

// The first keysym of a key at a level of a group; XKB_KEY_NoSymbol when it has none there.
xkb_keysym_t keysymAt(xkb_keymap* keymap, xkb_keycode_t keycode, xkb_layout_index_t group,
                      xkb_level_index_t level) {
    const xkb_keysym_t* syms = nullptr;
    return xkb_keymap_key_get_syms_by_level(keymap, keycode, group, level, &syms) > 0 ? syms[0]
                                                                                      : XKB_KEY_NoSymbol;
}

// A printable character of a keysym; none for control characters and for keysyms that type nothing.
std::optional<char32_t> printableCharacter(xkb_keysym_t keysym) {
    const char32_t character = xkb_keysym_to_utf32(keysym);
    if (character < 0x20 || character == 0x7F) {
        return std::nullopt;
    }
    return character;
}

}  // namespace

XkbKeyboardLayout::XkbKeyboardLayout(Loader loader)
    : loader_(std::move(loader))
    , context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS), xkb_context_unref)
    , keymap_(nullptr, xkb_keymap_unref)
    , state_(nullptr, xkb_state_unref) {}

XkbKeyboardLayout::~XkbKeyboardLayout() = default;

std::unique_ptr<XkbKeyboardLayout> XkbKeyboardLayout::fromNames(const QByteArray& layout,
                                                                const QByteArray& variant) {
    return std::unique_ptr<XkbKeyboardLayout>(new XkbKeyboardLayout([layout, variant](xkb_context* context) {
        const xkb_rule_names names{nullptr, nullptr, layout.constData(), variant.constData(), nullptr};
        xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (!keymap) {
            qCWarning(lcX11, "cannot compile the keyboard layout %s(%s)", layout.constData(),
                      variant.constData());
            return Keymap{};
        }
        return Keymap{keymap, xkb_state_new(keymap)};
    }));
}

std::unique_ptr<XkbKeyboardLayout> XkbKeyboardLayout::fromDisplay(const QByteArray& displayName) {
    auto connection = std::make_shared<std::unique_ptr<XcbConnection>>();
    return std::unique_ptr<XkbKeyboardLayout>(
        new XkbKeyboardLayout([connection, displayName](xkb_context* context) {
            std::unique_ptr<XcbConnection>& x = *connection;
            if (!x || x->broken()) {
                x = XcbConnection::open(displayName);
                if (!x) {
                    qCWarning(lcX11, "no X display to read the keyboard layout from");
                    return Keymap{};
                }
                if (!xkb_x11_setup_xkb_extension(
                        x->get(), XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                        XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
                    qCWarning(lcX11, "the X server lacks XKB: keys have no layout");
                    x.reset();
                    return Keymap{};
                }
            }
            const int32_t device = xkb_x11_get_core_keyboard_device_id(x->get());
            xkb_keymap* keymap = device < 0 ? nullptr
                                            : xkb_x11_keymap_new_from_device(context, x->get(), device,
                                                                             XKB_KEYMAP_COMPILE_NO_FLAGS);
            if (!keymap) {
                qCWarning(lcX11, "cannot read the keyboard layout from the X server");
                return Keymap{};
            }
            return Keymap{keymap, xkb_x11_state_new_from_device(keymap, x->get(), device)};
        }));
}

void XkbKeyboardLayout::refresh() {
    state_.reset();
    keymap_.reset();
    if (context_) {
        const Keymap loaded = loader_(context_.get());
        keymap_.reset(loaded.keymap);
        state_.reset(loaded.state);
    }
    loaded_ = true;
}

void XkbKeyboardLayout::loadOnce() {
    if (!loaded_) {
        refresh();
    }
}

std::optional<quint16> XkbKeyboardLayout::canonicalKeyCode(quint32 nativeScanCode, quint32 nativeVirtualKey) {
    loadOnce();
    xkb_keysym_t keysym = nativeVirtualKey;
    if (keymap_ && nativeScanCode != 0) {
        const xkb_keysym_t first = keysymAt(keymap_.get(), nativeScanCode, 0, 0);
        if (first != XKB_KEY_NoSymbol) {
            keysym = first;
        }
    }
    const KeyIdentity key = identifyKeysym(keysym);
    if (key.modifier != ModifierKey::None || key.keyCode == unknownKeyCode) {
        return std::nullopt;
    }
    return key.keyCode;
}

QString XkbKeyboardLayout::keyText(quint16 keyCode) {
    loadOnce();
    if (!keymap_ || keyCode == unknownKeyCode) {
        return {};
    }
    xkb_keymap* keymap = keymap_.get();
    const xkb_layout_index_t current =
        state_ ? xkb_state_serialize_layout(state_.get(), XKB_STATE_LAYOUT_EFFECTIVE) : 0;
    for (xkb_keycode_t keycode = xkb_keymap_min_keycode(keymap); keycode <= xkb_keymap_max_keycode(keymap);
         ++keycode) {
        const KeyIdentity key = identifyKeysym(keysymAt(keymap, keycode, 0, 0));
        if (key.modifier != ModifierKey::None || key.keyCode != keyCode) {
            continue;
        }
        const xkb_layout_index_t groups = xkb_keymap_num_layouts_for_key(keymap, keycode);
        const xkb_layout_index_t group = groups == 0 ? 0 : current % groups;
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, keycode, group);
        for (xkb_level_index_t level = 0; level < levels; ++level) {
            if (const std::optional<char32_t> character =
                    printableCharacter(keysymAt(keymap, keycode, group, level))) {
                return QString::fromUcs4(&*character, 1);
            }
        }
        return {};
    }
    return {};
}

}  // namespace cv

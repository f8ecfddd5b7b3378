#pragma once

#include "platform/KeyboardLayout.h"

#include <QByteArray>

#include <functional>
#include <memory>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace cv {

// A keyboard layout through xkbcommon. A key is the canonical key of its first keysym (group 1, level 1),
// as the X11 keyboard watch identifies it (identifyKeysym); its text is the first character any level of
// the current group types. Without a keymap no key is known: an event falls back to its keysym, and no
// key has a text.
class XkbKeyboardLayout : public KeyboardLayout {
public:
    // The layout compiled from rule names ("us", "de" with a variant), with no display; group 1 is current.
    static std::unique_ptr<XkbKeyboardLayout> fromNames(const QByteArray& layout,
                                                        const QByteArray& variant = {});
    // The X server's keymap and state on `displayName` ($DISPLAY when empty), read on each refresh over a
    // connection of its own (a few round trips with the server, nothing asked of another client).
    static std::unique_ptr<XkbKeyboardLayout> fromDisplay(const QByteArray& displayName = {});

    ~XkbKeyboardLayout() override;

    void refresh() override;
    std::optional<quint16> canonicalKeyCode(quint32 nativeScanCode, quint32 nativeVirtualKey) override;
    QString keyText(quint16 keyCode) override;

private:
    // What a load gives, owned by the caller: either may be null.
    struct Keymap {
        xkb_keymap* keymap = nullptr;
        xkb_state* state = nullptr;
    };
    using Loader = std::function<Keymap(xkb_context*)>;

    explicit XkbKeyboardLayout(Loader loader);
    void loadOnce();

    Loader loader_;
    std::unique_ptr<xkb_context, void (*)(xkb_context*)> context_;
    std::unique_ptr<xkb_keymap, void (*)(xkb_keymap*)> keymap_;
    std::unique_ptr<xkb_state, void (*)(xkb_state*)> state_;
    bool loaded_ = false;
};

}  // namespace cv

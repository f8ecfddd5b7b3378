#pragma once

#include "platform/linux/x11/X11AutoRepeat.h"

#include <optional>

#include <xcb/xcb.h>

namespace cv {

class XcbConnection;

// The XKB side of the core keyboard on a connection: the auto-repeat settings, the Caps Lock state, and
// the notifications that the keyboard map or the settings changed. Lives no longer than the connection.
class XkbKeyboard {
public:
    enum class Change { None, Keymap, Controls };

    // None when the server has no XKB. Selects the notifications that changeOf tells apart.
    static std::optional<XkbKeyboard> open(const XcbConnection& connection);

    // Repeat off when the server does not answer.
    RepeatControls repeatControls() const;
    bool capsLocked() const;
    Change changeOf(const xcb_generic_event_t& event) const;

private:
    XkbKeyboard(const XcbConnection& connection, quint8 firstEvent)
        : connection_(&connection), firstEvent_(firstEvent) {}

    const XcbConnection* connection_;
    quint8 firstEvent_;
};

}  // namespace cv

#pragma once

#include "platform/KeyEventSource.h"
#include "platform/linux/x11/X11AutoRepeat.h"
#include "platform/linux/x11/X11KeyTracker.h"
#include "platform/linux/x11/XkbKeyboard.h"

#include <QByteArray>

#include <memory>
#include <optional>

namespace cv {

class XcbConnection;
class X11EventPump;

// Every key of an X11 session, from XInput 2.2 raw key events on the root window of all master keyboards:
// nothing is grabbed, and every event still reaches its window. Raw events carry no auto-repeat, so held
// keys repeat here with the server's XKB settings (delay, rate, which keys repeat), once per repeat of a
// non-modifier key; a server that marks repeats in raw events is believed instead. start fails without a
// reachable display or without XInput 2.2; without XKB nothing repeats and Caps Lock starts unlocked.
// Main thread only; events are delivered there. X11 has no secure keyboard entry.
class X11KeyEventSource : public KeyEventSource {
public:
    // Connects to `displayName`, or to $DISPLAY when it is empty, on the first start.
    explicit X11KeyEventSource(const QByteArray& displayName = {});
    ~X11KeyEventSource() override;

    bool start(Handler handler) override;
    void stop() override;
    // No secure keyboard entry to report, and the watch needs no accessibility support.
    KeyEventSourceCapabilities capabilities() const override { return {}; }
    bool isSecureInputActive() override { return false; }

private:
    bool connect();
    void selectKeyEvents(bool on) const;
    X11KeyTracker::KeysDown keysDown() const;
    void refreshControls();
    void handle(const xcb_generic_event_t& event);
    void handleRawKey(const xcb_input_raw_key_press_event_t& event);
    void repeatKey(xcb_keycode_t keycode);
    void deliver(const std::optional<KeyEvent>& event) const;

    QByteArray displayName_;
    // Declared so that the pump goes first, the connection last.
    std::unique_ptr<XcbConnection> connection_;
    std::optional<XkbKeyboard> xkb_;
    std::unique_ptr<X11EventPump> pump_;
    quint8 xinputOpcode_ = 0;

    X11KeyTracker tracker_;
    X11AutoRepeat autoRepeat_;
    Handler handler_;
    bool running_ = false;
    bool serverRepeats_ = false;
    bool keymapStale_ = false;
};

}  // namespace cv

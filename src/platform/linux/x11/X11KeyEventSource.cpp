#include "platform/linux/x11/X11KeyEventSource.h"

#include "platform/linux/x11/X11EventPump.h"
#include "platform/linux/x11/XcbConnection.h"
#include "util/Logging.h"

namespace cv {

X11KeyEventSource::X11KeyEventSource(const QByteArray& displayName)
    : displayName_(displayName), autoRepeat_([this](xcb_keycode_t keycode) { repeatKey(keycode); }) {}

X11KeyEventSource::~X11KeyEventSource() = default;

bool X11KeyEventSource::start(Handler handler) {
    stop();
    if ((!connection_ || connection_->broken()) && !connect()) {
        return false;
    }
    // Selected before the state is read: a key that changes in between is seen twice rather than never.
    selectKeyEvents(true);
    tracker_.setKeymap(X11Keymap::fetch(*connection_));
    keymapStale_ = false;
    tracker_.reset(keysDown(), xkb_ && xkb_->capsLocked());
    refreshControls();
    handler_ = std::move(handler);
    running_ = true;
    // The replies above may have queued events where the socket does not show them.
    pump_->drainSoon();
    // The round trips above came after the selection: every key from now on is delivered.
    qCInfo(lcHotkey, "keyboard watch started");
    return true;
}

void X11KeyEventSource::stop() {
    if (!running_) {
        return;
    }
    running_ = false;
    autoRepeat_.cancel();
    selectKeyEvents(false);
}

bool X11KeyEventSource::connect() {
    pump_.reset();
    xkb_.reset();
    serverRepeats_ = false;
    connection_ = XcbConnection::open(displayName_);
    if (!connection_) {
        qCWarning(lcHotkey, "no X display to watch the keyboard on");
        return false;
    }
    xcb_connection_t* x = connection_->get();
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(x, &xcb_input_id);
    // Asking for 2.2 announces it: a 2.0 client gets no raw events while another client grabs the keyboard.
    const XcbPointer<xcb_input_xi_query_version_reply_t> version =
        xinput && xinput->present
            ? connection_->reply(xcb_input_xi_query_version_reply, xcb_input_xi_query_version(x, 2, 2))
            : nullptr;
    if (!version || version->major_version < 2 ||
        (version->major_version == 2 && version->minor_version < 2)) {
        qCWarning(lcHotkey, "the X server lacks XInput 2.2: the keyboard cannot be watched");
        connection_.reset();
        return false;
    }
    xinputOpcode_ = xinput->major_opcode;
    xkb_ = XkbKeyboard::open(*connection_);
    pump_ = std::make_unique<X11EventPump>(
        x, [this](const xcb_generic_event_t& event) { handle(event); }, [] { return false; });
    return true;
}

void X11KeyEventSource::selectKeyEvents(bool on) const {
    struct {
        xcb_input_event_mask_t head;
        quint32 mask;
    } selection{
        {XCB_INPUT_DEVICE_ALL_MASTER, 1},
        on ? quint32(XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE) : 0};
    xcb_input_xi_select_events(connection_->get(), connection_->root(), 1, &selection.head);
    xcb_flush(connection_->get());
}

X11KeyTracker::KeysDown X11KeyEventSource::keysDown() const {
    X11KeyTracker::KeysDown down;
    const XcbPointer<xcb_query_keymap_reply_t> keymap =
        connection_->reply(xcb_query_keymap_reply, xcb_query_keymap(connection_->get()));
    if (keymap) {
        for (size_t keycode = 0; keycode < down.size(); ++keycode) {
            down[keycode] = (keymap->keys[keycode / 8] >> (keycode % 8)) & 1;
        }
    }
    return down;
}

void X11KeyEventSource::refreshControls() {
    autoRepeat_.setControls(xkb_ && !serverRepeats_ ? xkb_->repeatControls() : RepeatControls{});
}

void X11KeyEventSource::handle(const xcb_generic_event_t& event) {
    // The top bit only tells that the event was sent by a client.
    const quint8 type = event.response_type & 0x7F;
    if (type == XCB_GE_GENERIC) {
        const auto& raw = reinterpret_cast<const xcb_input_raw_key_press_event_t&>(event);
        if (raw.extension == xinputOpcode_ &&
            (raw.event_type == XCB_INPUT_RAW_KEY_PRESS || raw.event_type == XCB_INPUT_RAW_KEY_RELEASE)) {
            handleRawKey(raw);
        }
        return;
    }
    // The core notification reaches clients that have not selected XKB's for the same change.
    const bool coreKeymapChanged =
        type == XCB_MAPPING_NOTIFY &&
        reinterpret_cast<const xcb_mapping_notify_event_t&>(event).request == XCB_MAPPING_KEYBOARD;
    const XkbKeyboard::Change change = xkb_ ? xkb_->changeOf(event) : XkbKeyboard::Change::None;
    if (coreKeymapChanged || change == XkbKeyboard::Change::Keymap) {
        // Changes come in bursts (both notifications, a map change per device): read the map once, when a
        // key needs it.
        keymapStale_ = true;
    } else if (change == XkbKeyboard::Change::Controls) {
        refreshControls();
    }
}

void X11KeyEventSource::handleRawKey(const xcb_input_raw_key_press_event_t& event) {
    if (!running_) {
        return;
    }
    if (keymapStale_) {
        keymapStale_ = false;
        tracker_.setKeymap(X11Keymap::fetch(*connection_));
    }
    const auto keycode = xcb_keycode_t(event.detail);
    if (event.event_type == XCB_INPUT_RAW_KEY_RELEASE) {
        autoRepeat_.released(keycode);
    } else if (event.flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT) {
        serverRepeats_ = true;
        refreshControls();
    } else {
        autoRepeat_.pressed(keycode);
    }
    deliver(tracker_.translate(event));
}

void X11KeyEventSource::repeatKey(xcb_keycode_t keycode) {
    if (running_ && tracker_.isDown(keycode)) {
        deliver(tracker_.press(keycode));
    }
}

void X11KeyEventSource::deliver(const std::optional<KeyEvent>& event) const {
    if (event) {
        handler_(*event);
    }
}

}  // namespace cv

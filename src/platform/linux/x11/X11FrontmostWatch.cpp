#include "platform/linux/x11/X11FrontmostWatch.h"

#include "util/Logging.h"

namespace cv {

X11FrontmostWatch::X11FrontmostWatch(const XcbConnection& connection, std::function<void()> onMayHaveChanged)
    : connection_(connection)
    , onMayHaveChanged_(std::move(onMayHaveChanged))
    , pump_(
          connection.get(), [this](const xcb_generic_event_t& event) { handle(event); },
          [this] { return reportChange(); }) {
    // Substructure events announce new top-level windows, whose focus changes are then watched too.
    const quint32 rootEvents =
        XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_change_window_attributes(connection.get(), connection.root(), XCB_CW_EVENT_MASK, &rootEvents);
    const XcbPointer<xcb_query_tree_reply_t> tree =
        connection.reply(xcb_query_tree_reply, xcb_query_tree(connection.get(), connection.root()));
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            watchFocusOf(children[i]);
        }
    }
    xcb_flush(connection.get());
    pump_.drainSoon();
}

void X11FrontmostWatch::handle(const xcb_generic_event_t& event) {
    // The top bit only tells that the event was sent by a client.
    switch (event.response_type & ~0x80) {
        case XCB_PROPERTY_NOTIFY: {
            const auto& changed = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (changed.window == connection_.root() &&
                (changed.atom == connection_.atom(X11Atom::NetActiveWindow) ||
                 changed.atom == connection_.atom(X11Atom::NetSupportingWmCheck))) {
                changed_ = true;
            }
            break;
        }
        case XCB_FOCUS_IN: {
            // Grabs (an open menu) move the focus and give it back within the same application.
            const auto& focus = reinterpret_cast<const xcb_focus_in_event_t&>(event);
            if (focus.mode == XCB_NOTIFY_MODE_NORMAL || focus.mode == XCB_NOTIFY_MODE_WHILE_GRABBED) {
                changed_ = true;
            }
            break;
        }
        case XCB_CREATE_NOTIFY: {
            const auto& created = reinterpret_cast<const xcb_create_notify_event_t&>(event);
            watchIfTopLevel(created.window, created.parent);
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            // A window manager that exits hands its clients back to the root.
            const auto& moved = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
            watchIfTopLevel(moved.window, moved.parent);
            break;
        }
        default:
            // Errors of requests without replies land here too; a window that vanished is no concern.
            break;
    }
}

bool X11FrontmostWatch::reportChange() {
    if (!changed_) {
        return false;
    }
    changed_ = false;
    onMayHaveChanged_();
    return true;
}

void X11FrontmostWatch::watchIfTopLevel(xcb_window_t window, xcb_window_t parent) {
    if (parent != connection_.root()) {
        return;
    }
    qCDebug(lcX11, "window 0x%x is top-level now: its focus is watched", window);
    watchFocusOf(window);
    xcb_flush(connection_.get());
    // The focus may have entered the window before the server took the selection, and no event tells of
    // that: the look after this batch asks after the selection, so it sees such a change.
    changed_ = true;
}

void X11FrontmostWatch::watchFocusOf(xcb_window_t window) const {
    // Sets this connection's own mask on the window; its owner's selection is untouched.
    const quint32 events = XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_change_window_attributes(connection_.get(), window, XCB_CW_EVENT_MASK, &events);
}

}  // namespace cv

#include "platform/linux/x11/X11Windows.h"

#include <xcb/res.h>

#include <algorithm>

namespace cv {

namespace {

// More than any toolkit nests a focus window; bounds a walk through a tree that changes under it.
constexpr int maxWalkDepth = 32;
// Property lengths in 32-bit units: one value, a short text, a list of windows.
constexpr quint32 oneItem = 1;
constexpr quint32 textItems = 256;
constexpr quint32 listItems = 4096;

}  // namespace

bool X11Windows::windowManagerRunning() const {
    const XcbConnection& x = connection_;
    return windowManagerRunning(
        x.requestProperty(x.root(), x.atom(X11Atom::NetSupportingWmCheck), XCB_ATOM_WINDOW, oneItem));
}

bool X11Windows::windowManagerRunning(xcb_get_property_cookie_t rootCheck) const {
    const XcbConnection& x = connection_;
    const std::optional<quint32> supporting = firstCard32(x.property(rootCheck));
    if (!supporting || *supporting == XCB_WINDOW_NONE) {
        return false;
    }
    // A window that no longer exists answers an error, hence no value.
    return firstCard32(x.property(x.requestProperty(*supporting, x.atom(X11Atom::NetSupportingWmCheck),
                                                    XCB_ATOM_WINDOW, oneItem))) == supporting;
}

std::optional<QString> X11Windows::windowManagerName() const {
    const XcbConnection& x = connection_;
    if (!windowManagerRunning()) {
        return std::nullopt;
    }
    const std::optional<quint32> check = firstCard32(x.property(
        x.requestProperty(x.root(), x.atom(X11Atom::NetSupportingWmCheck), XCB_ATOM_WINDOW, oneItem)));
    const X11PropertyValue name = x.property(x.requestProperty(
        check.value_or(XCB_WINDOW_NONE), x.atom(X11Atom::NetWmName), x.atom(X11Atom::Utf8String), 64));
    return QString::fromUtf8(name.bytes);
}

std::optional<X11ClientWindow> X11Windows::frontmostClient() const {
    const XcbConnection& x = connection_;
    const auto check =
        x.requestProperty(x.root(), x.atom(X11Atom::NetSupportingWmCheck), XCB_ATOM_WINDOW, oneItem);
    const auto active =
        x.requestProperty(x.root(), x.atom(X11Atom::NetActiveWindow), XCB_ATOM_WINDOW, oneItem);
    const auto focus = xcb_get_input_focus(x.get());
    const bool managed = windowManagerRunning(check);
    const std::optional<quint32> activeWindow = firstCard32(x.property(active));
    const XcbPointer<xcb_get_input_focus_reply_t> focused = x.reply(xcb_get_input_focus_reply, focus);

    // Openbox clears _NET_ACTIVE_WINDOW for a moment while the focus moves between two clients; the focus
    // is right all along.
    const bool activeNamed = managed && activeWindow && *activeWindow != XCB_WINDOW_NONE;
    const std::optional<xcb_window_t> window = activeNamed ? activeWindow
                                               : focused   ? std::optional(focused->focus)
                                                           : std::nullopt;
    return window ? clientAt(*window) : std::nullopt;
}

std::optional<X11ClientWindow> X11Windows::clientOf(pid_t pid) const {
    const std::optional<xcb_window_t> window = topWindowOf(pid, windowManagerRunning());
    return window ? clientAt(*window) : std::nullopt;
}

std::optional<X11ClientWindow> X11Windows::clientAt(xcb_window_t window) const {
    const XcbConnection& x = connection_;
    for (int depth = 0; depth < maxWalkDepth; ++depth) {
        // None and PointerRoot are focus values, not windows.
        if (window == XCB_WINDOW_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT || window == x.root()) {
            return std::nullopt;
        }
        // One round trip per level: the names are asked along with the process id they may belong to.
        const auto pid = x.requestProperty(window, x.atom(X11Atom::NetWmPid), XCB_ATOM_CARDINAL, oneItem);
        const auto wmClass = x.requestProperty(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, textItems);
        const auto gtkId = x.requestProperty(window, x.atom(X11Atom::GtkApplicationId),
                                             x.atom(X11Atom::Utf8String), textItems);
        const auto tree = xcb_query_tree(x.get(), window);
        const std::optional<quint32> processIdentifier = firstCard32(x.property(pid));
        const X11PropertyValue wmClassValue = x.property(wmClass);
        const X11PropertyValue gtkIdValue = x.property(gtkId);
        const XcbPointer<xcb_query_tree_reply_t> parent = x.reply(xcb_query_tree_reply, tree);
        if (processIdentifier && *processIdentifier != 0) {
            return X11ClientWindow{window, pid_t(*processIdentifier), wmClassName(wmClassValue.bytes),
                                   gtkIdValue.bytes};
        }
        // A client that names no process (Tk, some older toolkits) is still an application: the server knows
        // which local process made its window.
        if (!wmClassValue.bytes.isEmpty()) {
            if (const std::optional<pid_t> owner = processOfWindow(window)) {
                return X11ClientWindow{window, *owner, wmClassName(wmClassValue.bytes), gtkIdValue.bytes};
            }
        }
        window = parent ? parent->parent : xcb_window_t(XCB_WINDOW_NONE);
    }
    return std::nullopt;
}

std::optional<pid_t> X11Windows::processOfWindow(xcb_window_t window) const {
    // X-Resource 1.2: the process id of the local client that created a resource.
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    const XcbPointer<xcb_res_query_client_ids_reply_t> reply = connection_.reply(
        xcb_res_query_client_ids_reply, xcb_res_query_client_ids(connection_.get(), 1, &spec));
    if (!reply) {
        return std::nullopt;
    }
    for (xcb_res_client_id_value_iterator_t it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem;
         xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
            xcb_res_client_id_value_value_length(it.data) >= 1) {
            const quint32 pid = *xcb_res_client_id_value_value(it.data);
            if (pid != 0) {
                return pid_t(pid);
            }
        }
    }
    return std::nullopt;
}

std::optional<xcb_window_t> X11Windows::topWindowOf(pid_t pid, bool windowManagerRunning) const {
    const XcbConnection& x = connection_;
    const QList<xcb_window_t> candidates = windowManagerRunning ? managedWindows() : viewableTopLevels();
    QList<xcb_get_property_cookie_t> pids;
    pids.reserve(candidates.size());
    for (const xcb_window_t window : candidates) {
        pids.append(x.requestProperty(window, x.atom(X11Atom::NetWmPid), XCB_ATOM_CARDINAL, oneItem));
    }
    // Every reply is taken, the later ones too, so that none is left waiting in the connection.
    std::optional<xcb_window_t> found;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        if (firstCard32(x.property(pids[i])) == quint32(pid) && !found) {
            found = candidates[i];
        }
    }
    return found;
}

QList<xcb_window_t> X11Windows::managedWindows() const {
    const XcbConnection& x = connection_;
    const auto stacking =
        x.requestProperty(x.root(), x.atom(X11Atom::NetClientListStacking), XCB_ATOM_WINDOW, listItems);
    const auto mapping =
        x.requestProperty(x.root(), x.atom(X11Atom::NetClientList), XCB_ATOM_WINDOW, listItems);
    QList<xcb_window_t> stacked = card32List(x.property(stacking));
    const QList<xcb_window_t> mapped = card32List(x.property(mapping));
    if (stacked.isEmpty()) {
        return mapped;
    }
    // Bottom to top: the topmost is the one the user had in front last.
    std::reverse(stacked.begin(), stacked.end());
    return stacked;
}

QList<xcb_window_t> X11Windows::viewableTopLevels() const {
    const XcbConnection& x = connection_;
    const XcbPointer<xcb_query_tree_reply_t> tree =
        x.reply(xcb_query_tree_reply, xcb_query_tree(x.get(), x.root()));
    if (!tree) {
        return {};
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    QList<xcb_get_window_attributes_cookie_t> attributes;
    attributes.reserve(count);
    for (int i = 0; i < count; ++i) {
        attributes.append(xcb_get_window_attributes(x.get(), children[i]));
    }
    // Children come bottom to top, the answer top first; menus and tooltips (override-redirect) are no
    // application's window.
    QList<xcb_window_t> viewable;
    for (int i = 0; i < count; ++i) {
        const XcbPointer<xcb_get_window_attributes_reply_t> state =
            x.reply(xcb_get_window_attributes_reply, attributes[i]);
        if (state && state->map_state == XCB_MAP_STATE_VIEWABLE && !state->override_redirect) {
            viewable.prepend(children[i]);
        }
    }
    return viewable;
}

}  // namespace cv

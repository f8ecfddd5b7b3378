#include "platform/linux/X11Probe.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace cv {

namespace {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    const ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::optional<xcb_window_t> windowProperty(xcb_connection_t* connection, xcb_window_t window,
                                           xcb_atom_t property) {
    const ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr),
        &std::free);
    if (!reply || xcb_get_property_value_length(reply.get()) < int(sizeof(xcb_window_t))) {
        return std::nullopt;
    }
    return *static_cast<xcb_window_t*>(xcb_get_property_value(reply.get()));
}

QString textProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    const ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr),
        &std::free);
    if (!reply) {
        return {};
    }
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

}  // namespace

X11Facts probeX11() {
    X11Facts facts;
    facts.display = qEnvironmentVariable("DISPLAY");
    if (facts.display.isEmpty()) {
        return facts;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> guard(connection, &xcb_disconnect);
    if (xcb_connection_has_error(connection)) {
        return facts;
    }
    facts.connected = true;

    const ReplyPtr<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 2), nullptr),
        &std::free);
    if (version) {
        facts.xinputVersion = QStringLiteral("%1.%2").arg(version->major_version).arg(version->minor_version);
        facts.xinputSufficient =
            version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 2);
    }

    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t check = internAtom(connection, "_NET_SUPPORTING_WM_CHECK");
    const std::optional<xcb_window_t> wm = windowProperty(connection, screen->root, check);
    // A window manager that exited leaves the root's property behind; its own window then no longer answers.
    if (wm && windowProperty(connection, *wm, check) == wm) {
        const QString name = textProperty(connection, *wm, internAtom(connection, "_NET_WM_NAME"));
        facts.windowManager = name.isEmpty() ? QStringLiteral("unnamed") : name;
    }
    return facts;
}

}  // namespace cv

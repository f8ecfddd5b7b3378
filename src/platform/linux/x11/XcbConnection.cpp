#include "platform/linux/x11/XcbConnection.h"

#include "util/Logging.h"

#include <string_view>

namespace cv {

namespace {

// In the order of X11Atom.
constexpr std::array<std::string_view, x11AtomCount> atomNames = {
    "_NET_ACTIVE_WINDOW",
    "_NET_WM_PID",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_CLIENT_LIST",
    "_NET_CLIENT_LIST_STACKING",
    "_GTK_APPLICATION_ID",
    "UTF8_STRING",
    "_NET_WM_STATE",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_SKIP_PAGER",
    "_NET_WM_DESKTOP",
    "_NET_WM_NAME",
    "_GTK_UNIQUE_BUS_NAME",
    "_GTK_MENUBAR_OBJECT_PATH",
    "_GTK_APP_MENU_OBJECT_PATH",
    "_GTK_APPLICATION_OBJECT_PATH",
    "_GTK_WINDOW_OBJECT_PATH",
};

}  // namespace

std::unique_ptr<XcbConnection> XcbConnection::open(const QByteArray& displayName) {
    int screenNumber = 0;
    xcb_connection_t* connection =
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    // xcb_connect answers an error connection rather than none; it still has to be released.
    auto release = [connection] {
        xcb_disconnect(connection);
        return std::unique_ptr<XcbConnection>();
    };
    if (xcb_connection_has_error(connection)) {
        qCWarning(lcX11, "cannot connect to the X display %s",
                  displayName.isEmpty() ? qgetenv("DISPLAY").constData() : displayName.constData());
        return release();
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        return release();
    }

    std::array<xcb_intern_atom_cookie_t, x11AtomCount> cookies{};
    for (size_t i = 0; i < atomNames.size(); ++i) {
        cookies[i] = xcb_intern_atom(connection, 0, quint16(atomNames[i].size()), atomNames[i].data());
    }
    Atoms atoms{};
    bool interned = true;
    for (size_t i = 0; i < cookies.size(); ++i) {
        XcbPointer<xcb_intern_atom_reply_t> answer(xcb_intern_atom_reply(connection, cookies[i], nullptr));
        interned = interned && answer;
        atoms[i] = answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    if (!interned) {
        return release();
    }
    return std::unique_ptr<XcbConnection>(
        new XcbConnection(connection, screenNumber, screens.data->root, atoms));
}

XcbConnection::XcbConnection(xcb_connection_t* connection, int screenNumber, xcb_window_t root,
                             const Atoms& atoms)
    : connection_(connection), screenNumber_(screenNumber), root_(root), atoms_(atoms) {}

XcbConnection::~XcbConnection() {
    xcb_disconnect(connection_);
}

xcb_get_property_cookie_t XcbConnection::requestProperty(xcb_window_t window, xcb_atom_t property,
                                                         xcb_atom_t type, quint32 maxItems) const {
    return xcb_get_property(connection_, 0, window, property, type, 0, maxItems);
}

X11PropertyValue XcbConnection::property(xcb_get_property_cookie_t cookie) const {
    const XcbPointer<xcb_get_property_reply_t> answer = reply(xcb_get_property_reply, cookie);
    // A missing property, like one of another type, answers no value.
    const int length = answer ? xcb_get_property_value_length(answer.get()) : 0;
    if (length <= 0) {
        return {};
    }
    return X11PropertyValue{
        answer->format, QByteArray(static_cast<const char*>(xcb_get_property_value(answer.get())), length)};
}

}  // namespace cv

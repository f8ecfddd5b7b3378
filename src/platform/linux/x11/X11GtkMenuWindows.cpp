#include "platform/linux/x11/X11GtkMenuWindows.h"

#include "platform/linux/x11/X11Windows.h"
#include "platform/linux/x11/XcbConnection.h"

#include <array>
#include <string_view>

namespace cv {

namespace {

// In the order of X11GtkMenuProperties.
constexpr std::array<std::string_view, 5> propertyNames = {
    "_GTK_UNIQUE_BUS_NAME",         "_GTK_MENUBAR_OBJECT_PATH", "_GTK_APP_MENU_OBJECT_PATH",
    "_GTK_APPLICATION_OBJECT_PATH", "_GTK_WINDOW_OBJECT_PATH",
};
// An object path or a bus name, in 32-bit units: far longer than any.
constexpr quint32 textItems = 256;

}  // namespace

X11GtkMenuWindows::X11GtkMenuWindows(QByteArray displayName) : displayName_(std::move(displayName)) {}

X11GtkMenuWindows::~X11GtkMenuWindows() = default;

std::optional<X11GtkMenuProperties> X11GtkMenuWindows::propertiesOf(pid_t pid) {
    QMutexLocker lock(&mutex_);
    if (connection_ && connection_->broken()) {
        connection_.reset();  // the server went away: a later one may answer
        opened_ = false;
    }
    if (!opened_) {
        opened_ = true;
        connection_ = XcbConnection::open(displayName_);
        if (connection_) {
            std::array<xcb_intern_atom_cookie_t, propertyNames.size()> cookies{};
            for (size_t i = 0; i < propertyNames.size(); ++i) {
                cookies[i] = xcb_intern_atom(connection_->get(), 0, quint16(propertyNames[i].size()),
                                             propertyNames[i].data());
            }
            for (size_t i = 0; i < propertyNames.size(); ++i) {
                const XcbPointer<xcb_intern_atom_reply_t> answer =
                    connection_->reply(xcb_intern_atom_reply, cookies[i]);
                atoms_[i] = answer ? answer->atom : quint32(XCB_ATOM_NONE);
            }
        }
    }
    if (!connection_) {
        return std::nullopt;
    }
    const XcbConnection& x = *connection_;
    const std::optional<X11ClientWindow> client = X11Windows(x).clientOf(pid);
    if (!client) {
        return std::nullopt;
    }
    const auto read = [&](xcb_window_t window) {
        std::array<xcb_get_property_cookie_t, propertyNames.size()> cookies{};
        for (size_t i = 0; i < propertyNames.size(); ++i) {
            cookies[i] = x.requestProperty(window, atoms_[i], x.atom(X11Atom::Utf8String), textItems);
        }
        std::array<QString, propertyNames.size()> values;
        for (size_t i = 0; i < propertyNames.size(); ++i) {
            values[i] = QString::fromUtf8(x.property(cookies[i]).bytes);
        }
        return X11GtkMenuProperties{values[0], values[1], values[2], values[3], values[4]};
    };
    X11GtkMenuProperties properties = read(client->window);
    if (properties.menubarObjectPath.isEmpty() && properties.appMenuObjectPath.isEmpty()) {
        // A dialog in front of the main window: the main window holds the menus.
        const std::optional<quint32> owner = firstCard32(
            x.property(x.requestProperty(client->window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1)));
        if (owner && *owner != XCB_WINDOW_NONE) {
            properties = read(*owner);
        }
    }
    return properties;
}

}  // namespace cv

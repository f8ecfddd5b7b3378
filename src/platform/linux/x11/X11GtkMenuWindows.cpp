#include "platform/linux/x11/X11GtkMenuWindows.h"

#include "platform/linux/x11/X11Windows.h"

#include <array>

namespace cv {

namespace {

// In the order of X11GtkMenuProperties.
constexpr std::array<X11Atom, 5> properties = {
    X11Atom::GtkUniqueBusName,         X11Atom::GtkMenubarObjectPath, X11Atom::GtkAppMenuObjectPath,
    X11Atom::GtkApplicationObjectPath, X11Atom::GtkWindowObjectPath,
};
// An object path or a bus name, in 32-bit units: far longer than any.
constexpr quint32 textItems = 256;

X11GtkMenuProperties propertiesOfWindow(const XcbConnection& x, xcb_window_t window) {
    std::array<xcb_get_property_cookie_t, properties.size()> cookies{};
    for (size_t i = 0; i < properties.size(); ++i) {
        cookies[i] = x.requestProperty(window, x.atom(properties[i]), x.atom(X11Atom::Utf8String), textItems);
    }
    std::array<QString, properties.size()> values;
    for (size_t i = 0; i < properties.size(); ++i) {
        values[i] = QString::fromUtf8(x.property(cookies[i]).bytes);
    }
    return X11GtkMenuProperties{values[0], values[1], values[2], values[3], values[4]};
}

}  // namespace

std::optional<X11GtkMenuProperties> X11GtkMenuWindows::propertiesOf(pid_t pid) {
    return display_.ask(
        [pid](const XcbConnection& x) -> std::optional<X11GtkMenuProperties> {
            const std::optional<X11ClientWindow> client = X11Windows(x).clientOf(pid);
            if (!client) {
                return std::nullopt;
            }
            X11GtkMenuProperties found = propertiesOfWindow(x, client->window);
            if (found.menubarObjectPath.isEmpty() && found.appMenuObjectPath.isEmpty()) {
                // A dialog in front of the main window: the main window holds the menus.
                const std::optional<quint32> owner = firstCard32(x.property(
                    x.requestProperty(client->window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1)));
                if (owner && *owner != XCB_WINDOW_NONE) {
                    found = propertiesOfWindow(x, *owner);
                }
            }
            return found;
        },
        std::optional<X11GtkMenuProperties>());
}

}  // namespace cv

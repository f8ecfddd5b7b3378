#pragma once

#include "platform/linux/x11/X11Properties.h"

#include <QByteArray>

#include <array>
#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace cv {

// The atoms the X11 backend names that the core protocol does not predefine.
enum class X11Atom {
    NetActiveWindow,
    NetWmPid,
    NetSupportingWmCheck,
    NetClientList,
    NetClientListStacking,
    GtkApplicationId,
    Utf8String,
    NetWmState,
    NetWmStateSkipTaskbar,
    NetWmStateSkipPager,
    NetWmDesktop,
    NetWmName,
    // What a GTK window says of the menu model its application exports.
    GtkUniqueBusName,
    GtkMenubarObjectPath,
    GtkAppMenuObjectPath,
    GtkApplicationObjectPath,
    GtkWindowObjectPath,
};
inline constexpr int x11AtomCount = 17;

// Releases what libxcb allocated with malloc (replies, events, errors).
struct XcbFree {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using XcbPointer = std::unique_ptr<T, XcbFree>;

// One connection to an X server, with the backend's atoms interned once. Safe to use from any thread:
// libxcb serialises requests itself. Once the server is gone every reply is none; no call blocks on it.
class XcbConnection {
public:
    // None when no server answers at `displayName` ($DISPLAY when empty).
    static std::unique_ptr<XcbConnection> open(const QByteArray& displayName);
    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    xcb_connection_t* get() const { return connection_; }
    xcb_window_t root() const { return root_; }
    int screenNumber() const { return screenNumber_; }
    xcb_atom_t atom(X11Atom atom) const { return atoms_[size_t(atom)]; }
    bool broken() const { return xcb_connection_has_error(connection_) != 0; }

    // Takes the reply of a request sent earlier; none on an X error or a lost connection. Sending several
    // requests before taking their replies costs one round trip for all of them.
    template <typename Reply, typename Cookie>
    XcbPointer<Reply> reply(Reply* (*take)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
                            Cookie cookie) const {
        xcb_generic_error_t* error = nullptr;
        XcbPointer<Reply> answer(take(connection_, cookie, &error));
        std::free(error);
        return answer;
    }

    // Asks for up to `maxItems` 32-bit units of a property of `type`.
    xcb_get_property_cookie_t requestProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                              quint32 maxItems = 1024) const;
    // Empty (format 0) when the window or the property is missing, or the property has another type.
    X11PropertyValue property(xcb_get_property_cookie_t cookie) const;

private:
    using Atoms = std::array<xcb_atom_t, x11AtomCount>;
    XcbConnection(xcb_connection_t* connection, int screenNumber, xcb_window_t root, const Atoms& atoms);

    xcb_connection_t* connection_;
    int screenNumber_;
    xcb_window_t root_;
    Atoms atoms_;
};

}  // namespace cv

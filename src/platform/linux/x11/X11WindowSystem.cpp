#include "platform/linux/x11/X11WindowSystem.h"

#include "platform/linux/x11/XcbConnection.h"

#include <QList>

namespace cv {

namespace {

// _NET_WM_DESKTOP's value for a window on every desktop.
constexpr quint32 allDesktops = 0xFFFFFFFF;

}  // namespace

X11WindowSystem::X11WindowSystem(const QByteArray& displayName)
    : connection_(XcbConnection::open(displayName)) {
    if (!connection_) {
        return;
    }
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(connection_->screenNumber());
    const auto answer =
        connection_->reply(xcb_intern_atom_reply,
                           xcb_intern_atom(connection_->get(), 0, quint16(name.size()), name.constData()));
    if (answer) {
        compositorSelection_ = answer->atom;
    }
}

X11WindowSystem::~X11WindowSystem() = default;

bool X11WindowSystem::isCompositing() {
    if (!connection_ || compositorSelection_ == XCB_ATOM_NONE) {
        return false;
    }
    const auto answer = connection_->reply(xcb_get_selection_owner_reply,
                                           xcb_get_selection_owner(connection_->get(), compositorSelection_));
    return answer && answer->owner != XCB_WINDOW_NONE;
}

void X11WindowSystem::showOnAllDesktops(quintptr windowId) {
    if (!connection_) {
        return;
    }
    xcb_connection_t* x = connection_->get();
    const auto window = xcb_window_t(windowId);
    const xcb_atom_t stateProperty = connection_->atom(X11Atom::NetWmState);
    // The toolkit merges its own states into what the property holds when it maps the window: add ours to
    // it rather than replace it.
    QList<quint32> states =
        card32List(connection_->property(connection_->requestProperty(window, stateProperty, XCB_ATOM_ATOM)));
    for (const X11Atom wanted : {X11Atom::NetWmStateSkipTaskbar, X11Atom::NetWmStateSkipPager}) {
        if (!states.contains(connection_->atom(wanted))) {
            states.append(connection_->atom(wanted));
        }
    }
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, stateProperty, XCB_ATOM_ATOM, 32,
                        quint32(states.size()), states.constData());
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, connection_->atom(X11Atom::NetWmDesktop),
                        XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    xcb_flush(x);
}

}  // namespace cv

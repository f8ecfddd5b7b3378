#pragma once

#include "platform/WindowSystem.h"

#include <QByteArray>

#include <memory>

#include <xcb/xcb.h>

namespace cv {

class XcbConnection;

// The window system of an X11 session, over a connection of its own: a compositor is the owner of the
// screen's _NET_WM_CM_Sn selection; the desktop and task-bar hints are EWMH properties, which a window
// manager reads when the window is mapped. Without a reachable display nothing composites and the hints
// are not set.
class X11WindowSystem : public WindowSystem {
public:
    // Connects to `displayName`, or to $DISPLAY when it is empty.
    explicit X11WindowSystem(const QByteArray& displayName = {});
    ~X11WindowSystem() override;

    bool isCompositing() override;
    void showOnAllDesktops(quintptr windowId) override;

private:
    std::unique_ptr<XcbConnection> connection_;
    xcb_atom_t compositorSelection_ = XCB_ATOM_NONE;
};

}  // namespace cv

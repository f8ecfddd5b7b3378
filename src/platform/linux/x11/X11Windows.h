#pragma once

#include "platform/linux/x11/XcbConnection.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include <sys/types.h>

namespace cv {

// A window that names the process showing it, with what it says about that application.
struct X11ClientWindow {
    xcb_window_t window = XCB_WINDOW_NONE;
    pid_t processIdentifier = 0;
    std::optional<QString> wmClass;  // the class part of WM_CLASS
    QByteArray gtkApplicationId;     // empty when the window has none
};

// Read-only questions about the session's top-level windows: by EWMH where a window manager runs, by the
// input focus and the stacking order where none does. Any thread; every call sends its requests in a few
// batches of one round trip each.
class X11Windows {
public:
    explicit X11Windows(const XcbConnection& connection) : connection_(connection) {}

    // The root's _NET_SUPPORTING_WM_CHECK names a live window that names itself the same way. A window
    // manager that has exited leaves the root's properties behind, its own window gone.
    bool windowManagerRunning() const;
    // The running window manager's name (_NET_WM_NAME of its check window); none when none runs.
    std::optional<QString> windowManagerName() const;
    // The window the user works in, walked up from the root's _NET_ACTIVE_WINDOW (under a window manager) or
    // the input focus (without one, or while the window manager names no active window) to the first window
    // that carries _NET_WM_PID. None when nothing is focused or no window on the way names a process.
    std::optional<X11ClientWindow> frontmostClient() const;
    // The top-level window of `pid` to bring forward: under a window manager the topmost of its managed
    // windows (_NET_CLIENT_LIST_STACKING, else the first in _NET_CLIENT_LIST); without one its topmost
    // viewable window on the root.
    std::optional<xcb_window_t> topWindowOf(pid_t pid, bool windowManagerRunning) const;

    // The client window topWindowOf picks for `pid`; none when the process shows no window.
    std::optional<X11ClientWindow> clientOf(pid_t pid) const;

private:
    bool windowManagerRunning(xcb_get_property_cookie_t rootCheck) const;
    std::optional<X11ClientWindow> clientAt(xcb_window_t window) const;
    // The process of the local client that made `window`, as the server knows it; none when it cannot tell.
    std::optional<pid_t> processOfWindow(xcb_window_t window) const;
    // Candidates for topWindowOf, preferred first.
    QList<xcb_window_t> managedWindows() const;
    QList<xcb_window_t> viewableTopLevels() const;

    const XcbConnection& connection_;
};

}  // namespace cv

#pragma once

#include <QtGlobal>

namespace cv {

// What the desktop's window system does for this program's own floating windows. Main thread.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // Whether a compositor blends windows with what lies below them. Without one, the transparent parts
    // of a window show as black: such a window must be drawn opaque.
    virtual bool isCompositing() = 0;
    // Asks that a created top-level window that is not shown yet appear on every virtual desktop and in
    // neither the task bar nor the pager.
    virtual void showOnAllDesktops(quintptr windowId) = 0;
};

}  // namespace cv

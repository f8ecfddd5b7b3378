#pragma once

#include "platform/linux/menumodel/GtkMenuAddress.h"
#include "platform/linux/x11/X11GtkMenuWindows.h"

namespace cv {

// What a GTK window on the X11 display (XWayland's in a Wayland session) says of its application's exported
// menus, for the GTK menu source; read on the reading thread over the windows' own connection.
inline gtkmenu::GtkWindowMenuLookup x11GtkMenuLookup(X11GtkMenuWindows& windows) {
    return [&windows](pid_t pid) -> std::optional<gtkmenu::GtkMenuAddress> {
        const std::optional<X11GtkMenuProperties> window = windows.propertiesOf(pid);
        if (!window) {
            return std::nullopt;
        }
        return gtkmenu::GtkMenuAddress{window->uniqueBusName, window->menubarObjectPath,
                                       window->appMenuObjectPath, window->applicationObjectPath,
                                       window->windowObjectPath};
    };
}

}  // namespace cv

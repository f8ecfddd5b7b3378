#pragma once

#include <QString>

#include <functional>
#include <optional>

#include <sys/types.h>

namespace cv::gtkmenu {

// Where an application's exported menu model and its actions are on the session bus.
struct GtkMenuAddress {
    QString busName;          // the unique name of the application's connection, ":1.42"
    QString menubarPath;      // org.gtk.Menus of the menu bar; empty when none
    QString appMenuPath;      // org.gtk.Menus of the application menu; empty when none
    QString applicationPath;  // org.gtk.Actions of the "app." actions; empty when none
    QString windowPath;       // org.gtk.Actions of the "win." actions of the window; empty when none

    bool hasMenus() const { return !menubarPath.isEmpty() || !appMenuPath.isEmpty(); }
    bool operator==(const GtkMenuAddress&) const = default;
};

// What the application's window says of its model (on X11: _GTK_UNIQUE_BUS_NAME and the object paths the
// toolkit sets on it). None: the process shows no window there (a native Wayland client), so the session bus
// is searched instead; an address without menus: its window exports none. Called on the reading thread.
using GtkWindowMenuLookup = std::function<std::optional<GtkMenuAddress>(pid_t pid)>;

}  // namespace cv::gtkmenu

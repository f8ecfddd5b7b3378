#pragma once

#include "platform/linux/x11/OwnXcbConnection.h"

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

namespace cv {

// What a GTK window says of the menu model its application exports on the session bus: the UTF-8 window
// properties GTK (and LibreOffice's gtk3 plugin) set on it. Empty strings where a property is missing.
struct X11GtkMenuProperties {
    QString uniqueBusName;          // _GTK_UNIQUE_BUS_NAME
    QString menubarObjectPath;      // _GTK_MENUBAR_OBJECT_PATH
    QString appMenuObjectPath;      // _GTK_APP_MENU_OBJECT_PATH
    QString applicationObjectPath;  // _GTK_APPLICATION_OBJECT_PATH
    QString windowObjectPath;       // _GTK_WINDOW_OBJECT_PATH
};

// Reads those properties off the window of a process, over a connection of its own to the X server (see
// OwnXcbConnection), asked from a menu read's thread, never the main thread. Any thread.
class X11GtkMenuWindows {
public:
    explicit X11GtkMenuWindows(QByteArray displayName = {}) : display_(std::move(displayName)) {}

    // The properties of the window of `pid` that X11Windows::clientOf picks (else, when that one is a dialog
    // without them, of the window it is transient for); none when the process shows no window on this
    // display, or there is no display.
    std::optional<X11GtkMenuProperties> propertiesOf(pid_t pid);

private:
    OwnXcbConnection display_;
};

}  // namespace cv

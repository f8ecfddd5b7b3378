#pragma once

#include "hotkey/PanelActivation.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace cv {

// What kind of graphical session the program runs in, from the variables the session sets.
struct DesktopSession {
    QString waylandDisplay;  // WAYLAND_DISPLAY: set in a Wayland session
    QString x11Display;      // DISPLAY: the X server, XWayland's in a Wayland session
    QString qtPlatform;      // QT_QPA_PLATFORM: the user's own choice of Qt's platform
    QString currentDesktop;  // XDG_CURRENT_DESKTOP: the desktops the session names, ':'-separated

    static DesktopSession fromEnvironment();

    bool isWayland() const { return !waylandDisplay.isEmpty(); }
    bool hasXWayland() const { return isWayland() && !x11Display.isEmpty(); }

    // The Qt platform the resident asks for before its application object is made: in a Wayland session,
    // XWayland's xcb where there is an X display, so that the panel can place itself, stay on top and take
    // the keyboard; Qt's wayland otherwise. Nothing outside a Wayland session, or when the user chose.
    std::optional<QByteArray> residentQtPlatform() const;
    // Whether the resident's windows are XWayland's: a Wayland session where Qt runs on xcb, by our choice
    // or the user's.
    bool windowsUnderXWayland() const;
    // The session as the panel's ways of opening depend on it.
    SessionKind kind() const;

    // The command line of this program's `command` (a desktop shortcut runs "toggle", a terminal "doctor"):
    // by name where that finds this very program, else by its path (quoted where a shell would split it).
    static QString commandLine(const QString& command);
};

}  // namespace cv

#pragma once

#include <QString>

namespace cv {

// The local server name of the resident instance, one per user and graphical session:
// "cindervault-<uid>-<session>". In a Wayland session (`waylandDisplay` set) the session is the compositor's
// socket, "wl_<name>", whatever DISPLAY says: a command started by the compositor's own shortcut and the
// resident may differ in whether they see XWayland's DISPLAY, never in WAYLAND_DISPLAY. A socket given as a
// path inside `runtimeDir` is the same session as its bare name. Otherwise the session is the X display, its
// host and number but not its screen (":0.1" and ":0" are one session). A path inside `runtimeDir` when that
// is given, so the socket lives in the user's private runtime folder; a bare name (in the temporary folder)
// otherwise.
QString residentInstanceName(uint uid, QStringView display, QStringView waylandDisplay,
                             const QString& runtimeDir);
// The same for this process: its user, $DISPLAY, $WAYLAND_DISPLAY and $XDG_RUNTIME_DIR.
QString residentInstanceName();

}  // namespace cv

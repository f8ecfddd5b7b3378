#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

#include <sys/types.h>

namespace cv {

// Which window of a process the user sees on top, for a backend that must not talk to X11 itself (the menu
// registrar names menus by window): the one X11Windows::topWindowOf picks. The lookup asks over a connection
// of its own to `displayName` ($DISPLAY when empty; see OwnXcbConnection); it answers none without a display
// or when the process shows no window.
// Safe to call from any thread; blocks on the X server, so not on the main thread.
std::function<std::optional<quint32>(pid_t)> x11TopWindowLookup(const QByteArray& displayName = {});

}  // namespace cv

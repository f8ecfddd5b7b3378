#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

#include <sys/types.h>

namespace cv {

// Which window of a process the user sees on top, for a backend that must not talk to X11 itself (the menu
// registrar names menus by window): the one X11Windows::topWindowOf picks. The lookup connects to
// `displayName` ($DISPLAY when empty) on its first use and keeps that connection of its own (it selects no
// events); it answers none without a display, once the server is gone, or when the process shows no window.
// Safe to call from any thread; blocks on the X server, so not on the main thread.
std::function<std::optional<quint32>(pid_t)> x11TopWindowLookup(const QByteArray& displayName = {});

}  // namespace cv

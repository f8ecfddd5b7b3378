#pragma once

#include "platform/RunningApplication.h"
#include "platform/linux/atspi/AtspiTypes.h"

#include <QDBusConnection>

#include <optional>

namespace cv::atspi {

// Asking the accessibility bus what is in front. Both block on the applications (each call bounded by a
// short timeout): not on the main thread, which is refused and answered none.

// The frame, window or dialog (a child of its application's root) that has the ACTIVE state; the first
// one found when several claim it. None when no registered application shows one.
std::optional<ObjectRef> activeWindow(QDBusConnection& bus);

// The application on the bus under `service`: its process from the bus daemon, its name as it registered,
// its identifier as applicationIdentifierOf gives it (the guess below standing for the window class). None
// when the bus daemon knows no process for it (gone).
std::optional<RunningApplication> describeApplication(QDBusConnection& bus, const QString& service);

// The identifier an X11 session reads from a window: the GTK application id where the application owns
// one on the session bus, else the class GTK puts in WM_CLASS (its program name, capitalised). None for
// other toolkits, whose window class cannot be told from the bus.
std::optional<QString> applicationIdentifierGuess(const std::optional<QString>& sessionBusId,
                                                  const QString& toolkitName, const QString& name);

}  // namespace cv::atspi

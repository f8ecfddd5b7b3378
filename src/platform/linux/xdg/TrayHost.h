#pragma once

#include <QLatin1StringView>

#include <chrono>

namespace cv {

inline constexpr QLatin1StringView trayWatcherService{"org.kde.StatusNotifierWatcher"};
inline constexpr QLatin1StringView trayWatcherPath{"/StatusNotifierWatcher"};

// Whether the desktop runs a host for tray items (a StatusNotifierWatcher on the session bus) and whether it
// answers. Qt's tray asks the watcher with blocking calls on the main thread when the tray icon is made, so
// the icon is made only when the watcher is absent or has just answered. Qt makes a StatusNotifierItem when
// the watcher says a host is registered, and otherwise an XEmbed icon, once per process.
enum class TrayHost {
    Absent,        // no watcher on the session bus
    Registered,    // a watcher answered: a host shows the items
    Unregistered,  // a watcher answered: no host shows them
    Silent,        // a watcher is there but did not answer in time
};

// Asks the session bus, waiting at most `timeout` for the watcher. Blocks: not on the main thread.
TrayHost probeTrayHost(std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));

}  // namespace cv

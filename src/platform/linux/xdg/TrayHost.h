#pragma once

#include <chrono>

namespace cv {

// Whether the desktop runs a host for tray items (a StatusNotifierWatcher on the session bus) and whether it
// answers. Qt's tray asks the watcher with blocking calls on the main thread when the tray icon is made, so
// the icon is made only when the watcher is absent (Qt then looks for an XEmbed tray) or has just answered.
enum class TrayHost {
    Absent,     // no watcher on the session bus
    Answering,  // a watcher answered in time
    Silent,     // a watcher is there but did not answer in time
};

// Asks the session bus, waiting at most `timeout` for the watcher. Blocks: not on the main thread.
TrayHost probeTrayHost(std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));

}  // namespace cv

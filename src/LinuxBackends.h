#pragma once

#include "menu/AccessibilityService.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/JsonPreferenceStore.h"
#include "platform/linux/X11Workspace.h"
#include "platform/qt/SystemClock.h"
#include "search/UsageTracker.h"
#include "settings/Preferences.h"

namespace cv {

// What both entry points read menus with on Linux: the accessibility bus, the X11 workspace (naming
// applications as the bus names them, else by their windows), the user's preferences and usage history.
// Main thread.
struct LinuxBackends {
    AtspiAccessibility accessibility;
    X11Workspace workspace;
    SystemClock clock;
    JsonPreferenceStore store;
    Preferences preferences{store};
    UsageTracker usage{preferences};
    AccessibilityService menus{accessibility, workspace, clock};

    LinuxBackends() {
        workspace.setNameForPid([this](pid_t pid) { return accessibility.applicationName(pid); });
    }
    LinuxBackends(const LinuxBackends&) = delete;
    LinuxBackends& operator=(const LinuxBackends&) = delete;
};

}  // namespace cv

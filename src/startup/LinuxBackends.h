#pragma once

#include "cli/CliServices.h"
#include "menu/AccessibilityService.h"
#include "platform/linux/atspi/AtspiAccessibility.h"
#include "platform/linux/atspi/AtspiWorkspace.h"
#include "platform/linux/dbusmenu/DbusmenuSource.h"
#include "platform/linux/gsettings/GnomeCustomShortcut.h"
#include "platform/linux/menumodel/GtkMenuModelSource.h"
#include "platform/linux/system/LinuxSystemInfo.h"
#include "platform/linux/x11/X11KeyEventSource.h"
#include "platform/linux/x11/X11TopWindowLookup.h"
#include "platform/linux/x11/X11WindowSystem.h"
#include "platform/linux/x11/X11Workspace.h"
#include "platform/linux/x11/XkbKeyboardLayout.h"
#include "platform/linux/xdg/AutostartEntry.h"
#include "platform/linux/xdg/JsonPreferenceStore.h"
#include "platform/qt/NetworkHttpClient.h"
#include "platform/qt/SystemClock.h"
#include "search/UsageTracker.h"
#include "settings/Preferences.h"
#include "startup/X11GtkMenuLookup.h"

#include <QCoreApplication>

#include <functional>
#include <memory>

namespace cv {

// The one place that builds the Linux objects. What both entry points read menus with: the menu models GTK
// applications export (preferred), the accessibility bus, after it the menus applications hand a desktop's
// global menu (where a menu registrar runs); the workspace (naming applications as the bus names them, else
// by their windows), the user's preferences and usage history. Main thread.
struct LinuxBackends {
    AtspiAccessibility accessibility;
    X11Workspace x11Workspace;  // also names applications by their X11 windows (XWayland's in Wayland)
    // In a Wayland session X11 knows only XWayland's clients: the accessibility bus tells what is in front.
    std::unique_ptr<AtspiWorkspace> busWorkspace =
        inWaylandSession() ? std::make_unique<AtspiWorkspace>() : nullptr;
    Workspace& workspace = busWorkspace ? static_cast<Workspace&>(*busWorkspace) : x11Workspace;
    SystemClock clock;
    JsonPreferenceStore store;
    Preferences preferences{store};
    UsageTracker usage{preferences};
    X11GtkMenuWindows gtkMenuWindows;
    GtkMenuModelSource gtkMenus{x11GtkMenuLookup(gtkMenuWindows)};
    // The registrar names menus by X11 window (XWayland's in Wayland): the one on top is looked up for it.
    DbusmenuSource dbusmenu{x11TopWindowLookup()};
    AccessibilityService menus{accessibility, workspace, clock, AccessibilityService::Options{},
                               AccessibilityService::Sources{{&gtkMenus}, {&dbusmenu}}};

    LinuxBackends() {
        x11Workspace.setNameForPid([this](pid_t pid) { return accessibility.applicationName(pid); });
    }
    LinuxBackends(const LinuxBackends&) = delete;
    LinuxBackends& operator=(const LinuxBackends&) = delete;

    // The applications registered on the accessibility bus, named by their windows and processes, and by
    // what they registered with when `naming` asks each; then those whose menus only the menu registrar
    // lists, named by their windows and processes. Blocks: not on the main thread.
    QList<cli::ApplicationCandidate> readableApplications(cli::CliServices::Naming naming);
    // The application of `pid`, named as the bus names it (asking it alone), else by its windows.
    RunningApplication namedApplication(pid_t pid);
    // Why the accessibility bus cannot be used. Blocks: not on the main thread.
    QString unavailableReason();
    // Before the process ends (the command line, the resident once it quits): saves the preference changes
    // made so far, giving a process that holds the file a few seconds, and hands `done` why they could not be
    // saved, or none once they are, from the event loop. Main thread.
    void savePreferences(std::function<void(const std::optional<QString>& unsaved)> done);
    // The same for a main thread whose event loop has ended: runs one of its own meanwhile. Not from inside
    // an event's handling, where a loop of its own may miss what the store's thread hands back.
    std::optional<QString> savePreferences();
    // Whether the program runs in a Wayland session (WAYLAND_DISPLAY is set).
    static bool inWaylandSession();
};

// What the resident program needs besides: the windows, the keyboard watch, HTTP, the system's facts.
struct ResidentBackends : LinuxBackends {
    X11WindowSystem windowSystem;
    X11KeyEventSource keyboard;
    NetworkHttpClient http;
    LinuxSystemInfo system;
    AutostartEntry autostart{QCoreApplication::applicationFilePath(), QStringLiteral(CINDERVAULT_APP_ID)};
    GnomeCustomShortcut gnomeShortcut{
        GnomeCustomShortcut::toggleCommand(QCoreApplication::applicationFilePath())};
    std::unique_ptr<XkbKeyboardLayout> keyboardLayout = XkbKeyboardLayout::fromDisplay();  // none: no display

    ResidentBackends() {
        accessibility.followWindowActivations();
        if (busWorkspace) {
            busWorkspace->startWatching();  // asked at start: usually answered before the panel first opens
        }
    }
};

}  // namespace cv

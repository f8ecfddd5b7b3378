#pragma once

#include <QLoggingCategory>

// One logging category per area. Enable debug output of one area with, for example,
//   QT_LOGGING_RULES="cindervault.accessibility.debug=true"
// Warnings of every area are on by default.
Q_DECLARE_LOGGING_CATEGORY(lcAccessibility)  // cindervault.accessibility: the accessibility bus, menu reads
Q_DECLARE_LOGGING_CATEGORY(lcX11)          // cindervault.x11: the display, windows, the application in front
Q_DECLARE_LOGGING_CATEGORY(lcHotkey)       // cindervault.hotkey: the activation gesture, the keyboard watch
Q_DECLARE_LOGGING_CATEGORY(lcPreferences)  // cindervault.preferences: the preferences file
Q_DECLARE_LOGGING_CATEGORY(lcTelemetry)    // cindervault.telemetry: usage events
Q_DECLARE_LOGGING_CATEGORY(lcMenu)         // cindervault.menu: menu walks and presses
Q_DECLARE_LOGGING_CATEGORY(lcPanel)        // cindervault.panel: the search panel
Q_DECLARE_LOGGING_CATEGORY(lcApp)          // cindervault.app: start-up, single instance, the shell
Q_DECLARE_LOGGING_CATEGORY(lcThreads)      // cindervault.threads: waits refused on the main thread
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)       // cindervault.update: the update check, downloading and installing
Q_DECLARE_LOGGING_CATEGORY(lcCrashReport)  // cindervault.crashreport: crash and hang reports, their transport

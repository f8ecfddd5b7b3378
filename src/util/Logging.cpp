#include "util/Logging.h"

Q_LOGGING_CATEGORY(lcAccessibility, "cindervault.accessibility", QtInfoMsg)
Q_LOGGING_CATEGORY(lcX11, "cindervault.x11", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHotkey, "cindervault.hotkey", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPreferences, "cindervault.preferences", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTelemetry, "cindervault.telemetry", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMenu, "cindervault.menu", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPanel, "cindervault.panel", QtInfoMsg)
Q_LOGGING_CATEGORY(lcApp, "cindervault.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcThreads, "cindervault.threads", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUpdate, "cindervault.update", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCrashReport, "cindervault.crashreport", QtInfoMsg)

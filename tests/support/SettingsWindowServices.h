#pragma once

#include "hotkey/HotkeyService.h"
#include "search/UsageTracker.h"
#include "settings/Preferences.h"
#include "settings/SettingsNotifications.h"
#include "support/FakeAccessibility.h"
#include "support/FakeDesktopKeyBinding.h"
#include "support/FakeLoginItem.h"
#include "support/ManualClock.h"
#include "support/MemoryPreferenceStore.h"
#include "support/ScriptedKeyEventSource.h"
#include "support/UpdateStack.h"

namespace cv::testing {

// What a settings window reads, writes and drives, over fakes: preferences in memory, the hotkey service
// over scripted keys, a fake login item, a desktop that keeps shortcuts of its own, the update stack.
struct SettingsWindowServices {
    MemoryPreferenceStore store;
    Preferences preferences{store};
    SettingsNotifications notifications;
    ScriptedKeyEventSource keys;
    FakeAccessibility accessibility;
    ManualClock clock;
    HotkeyService hotkey{preferences, keys, accessibility, clock};
    UsageTracker usage{preferences};
    FakeLoginItem loginItem;
    FakeDesktopKeyBinding desktopShortcut;
    UpdateStack updates;
};

}  // namespace cv::testing

#pragma once

#include "hotkey/HotkeyService.h"
#include "support/FakeAccessibility.h"
#include "support/ManualClock.h"
#include "support/MemoryPreferenceStore.h"
#include "support/ScriptedKeyEventSource.h"

#include <QCoreApplication>

#include <memory>

namespace cv::testing {

// A HotkeyService over fakes, made by make() once the test has set the preferences, counting activations.
struct HotkeyHarness {
    MemoryPreferenceStore store;
    Preferences preferences{store};
    ScriptedKeyEventSource keyboard;
    FakeAccessibility accessibility;
    ManualClock clock;
    std::unique_ptr<HotkeyService> service;
    int activations = 0;

    HotkeyService& make() {
        service = std::make_unique<HotkeyService>(preferences, keyboard, accessibility, clock);
        service->onActivate = [this] { ++activations; };
        return *service;
    }
    int activationsAfterEvents() {
        QCoreApplication::processEvents();  // activations are handed to the main queue
        return activations;
    }
};

}  // namespace cv::testing

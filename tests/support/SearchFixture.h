#pragma once

#include "menu/AccessibilityService.h"
#include "menu/MenuItemRunner.h"
#include "search/SearchViewModel.h"
#include "search/UsageTracker.h"
#include "support/FakeAccessibility.h"
#include "support/FakeWorkspace.h"
#include "support/ManualClock.h"
#include "support/MemoryPreferenceStore.h"
#include "support/RecordingEventTracker.h"
#include "util/Threads.h"

#include <memory>

namespace cv::testing {

// Everything one search needs, over fakes: an editor application (pid 100) with a small menu bar.
struct SearchFixture {
    static constexpr pid_t editorPid = 100;

    FakeAccessibility accessibility;
    FakeWorkspace workspace;
    ManualClock clock;
    MemoryPreferenceStore store;
    Preferences preferences{store};
    UsageTracker usage{preferences};
    RecordingEventTracker events;
    AccessibilityService service{accessibility, workspace, clock, {0, ShortcutStyle::Desktop}};
    MenuItemRunner runner{accessibility, usage, clock};
    int dismissals = 0;

    SearchFixture() {
        accessibility.addApplication(editorPid, QStringLiteral(R"(
File
  New          | char=n
  Open…        | char=o
  Save         | char=s
  Save As…     | char=s mods=1
  Export
    PDF…
Edit
  Undo         | char=z
  Select All   | char=a
)"));
    }

    // Reads and presses still running on the background pool use the services above: they end first, as the
    // program's do before it quits.
    ~SearchFixture() { backgroundPool().waitForDone(); }

    static RunningApplication editor() {
        return {editorPid, QStringLiteral("Editor"), QStringLiteral("org.example.editor")};
    }

    std::unique_ptr<SearchViewModel> makeViewModel(std::optional<RunningApplication> target = editor()) {
        return std::make_unique<SearchViewModel>(SearchViewModel::Services{service, usage, events, runner},
                                                 std::move(target), [this] { ++dismissals; });
    }
};

}  // namespace cv::testing

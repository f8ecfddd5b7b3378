// The cost of one keyboard event in the activation-gesture logic: the service sees every key and modifier
// change of the session, so this path must stay far below a microsecond.
#include "hotkey/HotkeyService.h"
#include "menu/ShortcutText.h"
#include "support/MemoryPreferenceStore.h"

#include "WithApplication.h"

#include <benchmark/benchmark.h>

using namespace cv;

namespace {

class Keyboard : public KeyEventSource {
public:
    bool start(Handler h) override {
        handler = std::move(h);
        return true;
    }
    void stop() override { handler = nullptr; }
    KeyEventSourceCapabilities capabilities() const override { return {}; }
    bool isSecureInputActive() override { return false; }
    Handler handler;
};

class Trusted : public Accessibility {
public:
    bool isProcessTrusted() override { return true; }
    void requestTrust() override {}
    ElementRef applicationElement(pid_t) override { return nullptr; }
    AttributeRead copyAttributeValue(const ElementRef&, AXAttribute) override { return {}; }
    AXError performAction(const ElementRef&, AXAction) override { return AXError::Failure; }
};

// A second passes between any two readings, so taps never pair up into an activation.
class SlowClock : public Clock {
public:
    QDateTime now() const override { return {}; }
    std::chrono::nanoseconds steadyNow() const override { return ticks += std::chrono::seconds(1); }
    void callAfter(std::chrono::milliseconds, QObject*, std::function<void()>) override {}
    mutable std::chrono::nanoseconds ticks{0};
};

void run(benchmark::State& state, HotkeyMode mode, const KeyEvent* events, size_t count) {
    testing::MemoryPreferenceStore store;
    Preferences preferences(store);
    Keyboard keyboard;
    Trusted trusted;
    SlowClock clock;
    HotkeyService service(preferences, keyboard, trusted, clock);
    service.setCustomShortcut(CustomShortcut{40, ModifierFlag::command | ModifierFlag::shift});
    service.setMode(mode);
    size_t i = 0;
    for (auto _ : state) {
        keyboard.handler(events[i]);
        i = (i + 1 == count) ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

const KeyEvent taps[] = {{KeyEvent::Type::FlagsChanged, ModifierFlag::command, 0},
                         {KeyEvent::Type::FlagsChanged, 0, 0},
                         {KeyEvent::Type::FlagsChanged, ModifierFlag::command | ModifierFlag::shift, 0},
                         {KeyEvent::Type::FlagsChanged, 0, 0}};
const KeyEvent typing[] = {{KeyEvent::Type::KeyDown, 0, 0},
                           {KeyEvent::Type::KeyDown, ModifierFlag::shift, 1},
                           {KeyEvent::Type::KeyDown, ModifierFlag::command, 40}};

void BM_DoubleTapFlagsChanged(benchmark::State& state) {
    run(state, HotkeyMode::doubleTapCommand, taps, 4);
}
void BM_DoubleTapKeyDown(benchmark::State& state) {
    run(state, HotkeyMode::doubleTapCommand, typing, 3);
}
void BM_CustomShortcutKeyDown(benchmark::State& state) {
    run(state, HotkeyMode::customShortcut, typing, 3);
}

}  // namespace

BENCHMARK(BM_DoubleTapFlagsChanged);
BENCHMARK(BM_DoubleTapKeyDown);
BENCHMARK(BM_CustomShortcutKeyDown);

int main(int argc, char** argv) {
    return cv::bench::runWithApplication(argc, argv);
}

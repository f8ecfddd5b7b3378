// Per-event cost of the session keyboard watch: a raw XInput key event turned into a KeyEvent (keymap
// look-up, key-state tracking, modifier word), and the auto-repeat bookkeeping each press and release adds.
#include "platform/linux/x11/X11AutoRepeat.h"
#include "platform/linux/x11/X11KeyTracker.h"

#include "WithApplication.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include <xkbcommon/xkbcommon-keysyms.h>

using namespace cv;

namespace {

constexpr xcb_keycode_t controlL = 37, letterA = 38, shiftL = 50, letterC = 54;

X11Keymap keymap() {
    std::vector<xcb_keysym_t> keysyms(256, XKB_KEY_NoSymbol);
    keysyms[controlL] = XKB_KEY_Control_L;
    keysyms[letterA] = XKB_KEY_a;
    keysyms[shiftL] = XKB_KEY_Shift_L;
    keysyms[letterC] = XKB_KEY_c;
    return X11Keymap::fromKeysyms(0, 1, keysyms);
}

xcb_input_raw_key_press_event_t raw(bool press, xcb_keycode_t keycode) {
    xcb_input_raw_key_press_event_t event{};
    event.event_type = press ? XCB_INPUT_RAW_KEY_PRESS : XCB_INPUT_RAW_KEY_RELEASE;
    event.detail = keycode;
    return event;
}

// Typing with shortcuts as XTEST sends it: ctrl+c (modifier released twice), Shift+a, a plain letter.
const std::array events = {
    raw(true, controlL), raw(true, letterC), raw(false, controlL), raw(false, controlL),
    raw(false, letterC), raw(true, shiftL),  raw(true, letterA),   raw(false, letterA),
    raw(false, shiftL),  raw(true, letterA), raw(false, letterA),
};

void BM_TranslateRawEvent(benchmark::State& state) {
    X11KeyTracker tracker;
    tracker.setKeymap(keymap());
    size_t at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tracker.translate(events[at]));
        at = at + 1 == events.size() ? 0 : at + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TranslateRawEvent);

// One press and one release of a repeating key: two timerfd_settime calls.
void BM_AutoRepeatPressAndRelease(benchmark::State& state) {
    X11AutoRepeat repeat([](xcb_keycode_t) {});
    RepeatControls controls{true, 660, 40, {}};
    controls.repeatingKeys.set(letterA);
    repeat.setControls(controls);
    for (auto _ : state) {
        repeat.pressed(letterA);
        repeat.released(letterA);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AutoRepeatPressAndRelease);

}  // namespace

int main(int argc, char** argv) {
    return cv::bench::runWithApplication(argc, argv);
}

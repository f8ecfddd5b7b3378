#pragma once

namespace cv {

// The one gate of every call that waits on another process: a blocking D-Bus call, an answer of another
// instance of this program, a child process. The main thread runs the event loop and every window, so it must
// never wait on another process: there the gate refuses, logs the refusal under cindervault.threads, and the
// caller fails the call at once instead of waiting. In builds made with CINDERVAULT_STRICT_THREADS (the dev,
// ci and asan presets) a refusal stops the program on the spot, so a regression fails the tests instead of
// freezing users.
class BlockingCall {
public:
    enum class OnRefusal {
        Abort,   // the default of strict builds
        Refuse,  // the default otherwise; tests that check a refusal choose it
    };

    // True when the calling thread may wait on another process for `what` (a short description of the call).
    static bool permitted(const char* what);
    // Whether the calling thread is the main thread (the thread of the application object).
    static bool onMainThread();

    static void setOnRefusal(OnRefusal onRefusal);
};

}  // namespace cv

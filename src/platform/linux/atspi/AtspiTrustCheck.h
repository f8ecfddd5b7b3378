#pragma once

#include <QObject>

#include <atomic>
#include <functional>

namespace cv::atspi {

// Whether this program can use the accessibility bus: it answers, and either the desktop's accessibility
// support is on or some application has registered anyway (GTK applications always do). The main thread,
// which must not wait on the bus, is answered from the last check.
class AtspiTrustCheck {
public:
    enum class BusState {
        Unreachable,     // no accessibility bus answers
        NoApplications,  // the bus answers, accessibility support is off and no application registered
        Ready,
    };

    AtspiTrustCheck() = default;
    // Waits for the background checks still running (bounded by the call timeouts).
    ~AtspiTrustCheck();
    AtspiTrustCheck(const AtspiTrustCheck&) = delete;
    AtspiTrustCheck& operator=(const AtspiTrustCheck&) = delete;

    // Off the main thread the bus is asked now; on the main thread the answer is the last one (false before
    // the first check) and a fresh one is fetched in the background.
    bool isTrusted();
    // Calls `answer` on the main thread with isTrusted()'s answer, waiting for the first check when none was
    // made yet. Nothing is called once `context` is gone. Main thread.
    void whenKnown(QObject* context, std::function<void(bool trusted)> answer);
    // The check, with the reason when it fails. Blocks: not on the main thread.
    BusState busState();
    // Switches the desktop's accessibility support on: permanent and user-wide. Not waited for.
    static void requestTrust();

private:
    static BusState checkBusState();

    std::atomic<int> lastBusState_{int(BusState::Unreachable)};
    std::atomic<bool> refreshRunning_{false};
    std::atomic<int> checksRunning_{0};  // background checks of either kind, waited for on destruction
    std::atomic<bool> busChecked_{
        false};  // lastBusState_ holds a check's answer, not the assumption before one
};

}  // namespace cv::atspi

#include "platform/linux/atspi/AtspiTrustCheck.h"

#include "platform/linux/atspi/AtspiApplicationRegistry.h"
#include "platform/linux/atspi/AtspiBus.h"
#include "platform/linux/atspi/AtspiCalls.h"

#include "util/BlockingCall.h"
#include "util/Threads.h"

#include <QPointer>
#include <QThread>

namespace cv::atspi {

AtspiTrustCheck::~AtspiTrustCheck() {
    while (checksRunning_.load() > 0) {
        QThread::msleep(5);
    }
}

bool AtspiTrustCheck::isTrusted() {
    if (!BlockingCall::onMainThread()) {
        const BusState state = checkBusState();
        lastBusState_ = int(state);
        busChecked_ = true;
        return state == BusState::Ready;
    }
    // The main thread is answered from the last check (none yet counts as not trusted) while a fresh one runs
    // in the background.
    if (!refreshRunning_.exchange(true)) {
        ++checksRunning_;
        runInBackground([this] {
            lastBusState_ = int(checkBusState());
            busChecked_ = true;
            refreshRunning_ = false;
            --checksRunning_;
        });
    }
    return lastBusState_.load() == int(BusState::Ready);
}

void AtspiTrustCheck::whenKnown(QObject* context, std::function<void(bool trusted)> answer) {
    if (busChecked_.load() && lastBusState_.load() == int(BusState::Ready)) {
        answer(isTrusted());
        return;
    }
    // Right after start nothing has been checked yet, and a bus found unusable may have been turned on
    // since (nothing polls it while the keyboard watch runs): "not trusted" from the last check would be a
    // guess (a first-run window opened on a desktop whose bus is fine).
    ++checksRunning_;
    runInBackground([this, guard = QPointer<QObject>(context), answer = std::move(answer)]() mutable {
        const BusState state = checkBusState();
        lastBusState_ = int(state);
        busChecked_ = true;
        runOnMainThread(guard, [answer = std::move(answer), state] { answer(state == BusState::Ready); });
        --checksRunning_;
    });
}

AtspiTrustCheck::BusState AtspiTrustCheck::busState() {
    const BusState state = checkBusState();
    lastBusState_ = int(state);
    return state;
}

void AtspiTrustCheck::requestTrust() {
    // Connecting to the session bus the first time waits on its daemon: not on the main thread.
    runInBackground([] { AtspiBus::enable(); });
}

AtspiTrustCheck::BusState AtspiTrustCheck::checkBusState() {
    std::optional<QDBusConnection> bus = readerConnection();
    if (!bus) {
        return BusState::Unreachable;
    }
    if (AtspiBus::isEnabled().value_or(false)) {
        return BusState::Ready;
    }
    // The registry alone answers this: no application is asked, so a busy one cannot slow the check.
    return AtspiApplicationRegistry::registryApplications(*bus).isEmpty() ? BusState::NoApplications
                                                                          : BusState::Ready;
}

}  // namespace cv::atspi

#include "platform/linux/atspi/AtspiBusyApplications.h"

#include "platform/linux/atspi/AtspiCalls.h"

#include <QThread>

#include <optional>

namespace cv::atspi {

namespace {

// An application that just let a call time out is taken as not answering for this long, so that one read
// (naming the application, then reading it) waits on it once.
constexpr std::chrono::seconds silenceMemory{3};
// How long an ordinary press keeps an application busy at most.
constexpr std::chrono::milliseconds pressSettleTime{250};

}  // namespace

void AtspiBusyApplications::pressSent(const QString& service, const QDBusPendingCall& echo) {
    QMutexLocker lock(&pressesMutex_);
    pressesInFlight_.insert(service, PressEcho{echo, QDeadlineTimer(pressSettleTime)});
}

void AtspiBusyApplications::noteSilence(const QString& service, const QDBusMessage& reply) {
    QMutexLocker lock(&silenceMutex_);
    if (errorOf(reply) == AXError::CannotComplete && reply.type() == QDBusMessage::ErrorMessage) {
        silentUntil_.insert(service, QDeadlineTimer(silenceMemory));
    } else {
        silentUntil_.remove(service);
    }
}

bool AtspiBusyApplications::recentlySilent(const QString& service) {
    QMutexLocker lock(&silenceMutex_);
    const auto it = silentUntil_.constFind(service);
    return it != silentUntil_.cend() && !it->hasExpired();
}

bool AtspiBusyApplications::pressInProgress(const QString& service) {
    std::optional<PressEcho> press;
    {
        QMutexLocker lock(&pressesMutex_);
        const auto it = pressesInFlight_.constFind(service);
        if (it == pressesInFlight_.cend()) {
            return false;
        }
        press = *it;
    }
    const QDBusPendingCall& echo = press->echo;
    const QDeadlineTimer& settled = press->settled;
    // An ordinary press is done within moments: give the echo that long before calling the application busy.
    while (!echo.isFinished() && !settled.hasExpired()) {
        QThread::msleep(2);
    }
    if (echo.isFinished()) {
        QMutexLocker lock(&pressesMutex_);
        if (const auto it = pressesInFlight_.constFind(service);
            it != pressesInFlight_.cend() && it->echo.isFinished()) {
            pressesInFlight_.erase(it);
        }
        return false;
    }
    return true;
}

}  // namespace cv::atspi

#include "crashreport/ThreadStackSampler.h"

#include "crashreport/StackCapture.h"
#include "util/Logging.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>

#include <semaphore.h>

namespace cv::crashreport {

namespace {

constexpr int maxFrames = 128;

// A real-time signal nothing else in the program uses; real-time signals are queued, not merged.
int samplingSignal() {
    return SIGRTMIN + 3;
}

std::atomic<bool> installed{false};
std::mutex samplingMutex;  // one sample at a time
sem_t sampled;
std::uintptr_t frames[maxFrames];
int frameCount = 0;
std::uintptr_t interrupted = 0;

void onSamplingSignal(int, siginfo_t*, void* context) {
    const int savedErrno = errno;
    interrupted = interruptedAddress(context);
    frameCount = captureStack(frames, maxFrames);
    ::sem_post(&sampled);
    errno = savedErrno;
}

}  // namespace

bool ThreadStackSampler::install() {
    if (installed.load()) {
        return true;
    }
    prepareStackCapture();
    ::sem_init(&sampled, 0, 0);
    struct sigaction action {};
    action.sa_sigaction = onSamplingSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    if (::sigaction(samplingSignal(), &action, nullptr) != 0) {
        qCWarning(lcCrashReport, "cannot sample stacks: %s", std::strerror(errno));
        return false;
    }
    installed = true;
    return true;
}

std::optional<QList<quint64>> ThreadStackSampler::sample(pthread_t thread,
                                                         std::chrono::milliseconds timeout) {
    if (!installed.load()) {
        return std::nullopt;
    }
    const std::lock_guard lock(samplingMutex);
    while (::sem_trywait(&sampled) == 0) {
        // an answer that came after an earlier sample gave up
    }
    if (::pthread_kill(thread, samplingSignal()) != 0) {
        return std::nullopt;
    }
    timespec deadline{};
    ::clock_gettime(CLOCK_REALTIME, &deadline);
    const auto total = std::chrono::nanoseconds(timeout).count() + deadline.tv_nsec;
    deadline.tv_sec += time_t(total / 1'000'000'000);
    deadline.tv_nsec = long(total % 1'000'000'000);
    int waited;
    do {
        waited = ::sem_timedwait(&sampled, &deadline);
    } while (waited != 0 && errno == EINTR);
    if (waited != 0) {
        qCWarning(lcCrashReport, "the hanging thread did not give its stack");
        return std::nullopt;
    }
    QList<quint64> captured;
    for (int i = 0; i < frameCount; ++i) {
        captured.append(frames[i]);
    }
    return framesFromInterruption(interrupted, captured);
}

}  // namespace cv::crashreport

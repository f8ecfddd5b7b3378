#include "crashreport/HangWatchdog.h"

#include "crashreport/ThreadStackSampler.h"
#include "util/Logging.h"

#include <QCoreApplication>

namespace cv::crashreport {

namespace {

// While the loop is busy, heartbeats go at most this often, so a busy loop answers a few a second.
constexpr std::chrono::milliseconds heartbeatInterval{500};
constexpr std::chrono::milliseconds sampleTimeout{1000};

}  // namespace

HangWatchdog::HangWatchdog(std::chrono::milliseconds timeout, HangReport report)
    : timeout_(timeout), report_(std::move(report)), mainThread_(::pthread_self()) {
    ThreadStackSampler::install();
    QCoreApplication::instance()->installEventFilter(this);  // sees every event of the main thread
    thread_ = std::thread([this] { watch(); });
}

HangWatchdog::~HangWatchdog() {
    QCoreApplication::instance()->removeEventFilter(this);
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool HangWatchdog::eventFilter(QObject* watched, QEvent*) {
    if (watched != &heartbeats_ && !active_.load(std::memory_order_relaxed)) {
        noteActivity();
    }
    return false;
}

void HangWatchdog::noteActivity() {
    {
        const std::lock_guard lock(mutex_);
        active_ = true;
    }
    changed_.notify_all();
}

void HangWatchdog::answer(quint64 heartbeat) {
    {
        const std::lock_guard lock(mutex_);
        answered_ = heartbeat;
    }
    changed_.notify_all();
}

void HangWatchdog::watch() {
    quint64 posted = 0;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        changed_.wait(lock, [this] { return stopping_ || active_.load(); });
        if (stopping_) {
            break;
        }
        active_ = false;  // what happens from here on asks for the next heartbeat
        const quint64 heartbeat = ++posted;
        lock.unlock();
        QMetaObject::invokeMethod(
            &heartbeats_, [this, heartbeat] { answer(heartbeat); }, Qt::QueuedConnection);
        lock.lock();
        const auto answeredOrStopping = [this, heartbeat] { return stopping_ || answered_ >= heartbeat; };
        if (!changed_.wait_for(lock, timeout_, answeredOrStopping)) {
            lock.unlock();
            qCWarning(lcCrashReport, "the main thread has not run its event loop for %lld ms",
                      qlonglong(timeout_.count()));
            if (const auto frames = ThreadStackSampler::sample(mainThread_, sampleTimeout)) {
                report_(*frames);
            }
            lock.lock();
            changed_.wait(lock, answeredOrStopping);  // one report a hang
        }
        changed_.wait_for(lock, heartbeatInterval, [this] { return stopping_; });
    }
}

}  // namespace cv::crashreport

#include "platform/linux/atspi/CallPipeline.h"

#include "util/BlockingCall.h"

#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QMutex>
#include <QTimer>

#include <atomic>

namespace cv::atspi {

namespace {

// Read on every call: a flag spares the lock while nobody observes.
std::atomic<bool> observed{false};
QMutex observerMutex;
CallPipeline::Observer& observer() {
    static CallPipeline::Observer instance;
    return instance;
}

}  // namespace

void CallPipeline::setObserver(Observer newObserver) {
    QMutexLocker lock(&observerMutex);
    observed = bool(newObserver);
    observer() = std::move(newObserver);
}

CallPipeline::CallPipeline(QDBusConnection connection, Limits limits)
    : connection_(std::move(connection)), limits_(limits) {}

QDBusMessage CallPipeline::methodCall(const QString& service, const QString& path, const QString& interface,
                                      const QString& method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // Applications are never started by a read.
    message.setAutoStartService(false);
    return message;
}

void CallPipeline::call(const QDBusMessage& message, Handler handler) {
    if (expired_) {
        return;
    }
    queue_.push_back({message, std::move(handler)});
    dispatch();
}

void CallPipeline::dispatch() {
    while (!expired_ && inFlight_ < limits_.maxInFlight && !queue_.empty()) {
        Queued next = std::move(queue_.front());
        queue_.pop_front();
        ++inFlight_;
        if (observed.load(std::memory_order_relaxed)) {
            QMutexLocker lock(&observerMutex);
            if (observer()) {
                observer()(next.message);
            }
        }
        auto* watcher = new QDBusPendingCallWatcher(
            connection_.asyncCall(next.message, int(limits_.callTimeout.count())), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, watcher, handler = std::move(next.handler)] {
                    watcher->deleteLater();
                    --inFlight_;
                    if (expired_) {
                        return;
                    }
                    handler(watcher->reply());
                    dispatch();
                    if (inFlight_ == 0 && queue_.empty() && finished_) {
                        finished_();
                    }
                });
    }
}

bool CallPipeline::run(QDeadlineTimer deadline) {
    if (expired_) {
        return false;
    }
    if (inFlight_ == 0 && queue_.empty()) {
        return true;
    }
    if (deadline.hasExpired() ||
        !BlockingCall::permitted("accessibility calls in flight (CallPipeline::run)")) {
        expired_ = true;
        queue_.clear();
        return false;
    }
    QEventLoop loop;
    bool complete = false;
    finished_ = [&] {
        complete = true;
        loop.quit();
    };
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, [&] { loop.quit(); });
    if (!deadline.isForever()) {
        timer.start(std::chrono::milliseconds(deadline.remainingTime()));
    }
    loop.exec();
    finished_ = nullptr;
    if (!complete) {
        expired_ = true;
        queue_.clear();
    }
    return complete;
}

}  // namespace cv::atspi

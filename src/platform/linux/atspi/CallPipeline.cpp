#include "platform/linux/atspi/CallPipeline.h"

#include "platform/linux/atspi/SdBusMessages.h"
#include "platform/linux/atspi/ThreadBusConnection.h"
#include "util/BlockingCall.h"
#include "util/Logging.h"

#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QMutex>
#include <QTimer>

#include <systemd/sd-bus.h>

#include <atomic>
#include <cstring>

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

CallPipeline::CallPipeline(QDBusConnection connection, Limits limits, Transport transport)
    : connection_(std::move(connection)), limits_(limits) {
    if (transport == Transport::ThreadConnection) {
        bus_ = ThreadBusConnection::current();
    }
}

CallPipeline::~CallPipeline() {
    cancelDirect();
}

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
    queue_.push_back({message, std::move(handler), {}});
    dispatch();
}

void CallPipeline::call(const QDBusMessage& message, Handler handler, RawHandler raw) {
    if (expired_) {
        return;
    }
    queue_.push_back({message, std::move(handler), std::move(raw)});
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
        if (bus_) {
            sendDirect(std::move(next));
        } else {
            send(std::move(next));
        }
    }
}

void CallPipeline::send(Queued next) {
    auto* watcher = new QDBusPendingCallWatcher(
        connection_.asyncCall(next.message, int(limits_.callTimeout.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, handler = std::move(next.handler)] {
                watcher->deleteLater();
                answer(handler, watcher->reply());
                if (inFlight_ == 0 && queue_.empty() && finished_) {
                    finished_();
                }
            });
}

void CallPipeline::sendDirect(Queued next) {
    Direct& direct = direct_.emplace_back(
        Direct{this, std::move(next.message), std::move(next.handler), std::move(next.raw), nullptr, {}});
    direct.self = std::prev(direct_.end());
    sd_bus_message* message = sdBusMethodCall(bus_, direct.message);
    const auto replied = [](sd_bus_message* reply, void* userdata, sd_bus_error*) {
        directReply(reply, userdata);
        return 0;
    };
    const int sent = message
                         ? sd_bus_call_async(bus_, &direct.slot, message, replied, &direct,
                                             uint64_t(std::chrono::microseconds(limits_.callTimeout).count()))
                         : -EINVAL;
    sd_bus_message_unref(message);
    if (sent < 0) {
        if (!sendFailed_) {  // once: a broken connection fails every call after it
            qCWarning(lcAccessibility, "cannot send %s to %s: %s", qUtf8Printable(direct.message.member()),
                      qUtf8Printable(direct.message.service()), std::strerror(-sent));
        }
        sendFailed_ = true;
        local_.emplace_back(
            std::move(direct.handler),
            direct.message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                            QString::fromUtf8(std::strerror(-sent))));
        direct_.erase(direct.self);
    }
}

void CallPipeline::directReply(sd_bus_message* reply, void* userdata) {
    Direct& direct = *static_cast<Direct*>(userdata);
    CallPipeline& pipeline = *direct.pipeline;
    if (direct.raw) {
        const RawHandler raw = std::move(direct.raw);
        sd_bus_slot_unref(direct.slot);  // sd-bus holds its own reference while it calls back
        pipeline.direct_.erase(direct.self);
        --pipeline.inFlight_;
        if (!pipeline.expired_) {
            raw(reply);
            pipeline.dispatch();
        }
        return;
    }
    const Handler handler = std::move(direct.handler);
    const QDBusMessage answered = qtReply(direct.message, reply);
    sd_bus_slot_unref(direct.slot);  // sd-bus holds its own reference while it calls back
    pipeline.direct_.erase(direct.self);
    pipeline.answer(handler, answered);
}

void CallPipeline::answer(const Handler& handler, const QDBusMessage& reply) {
    --inFlight_;
    if (expired_) {
        return;
    }
    handler(reply);
    dispatch();
}

void CallPipeline::cancelDirect() {
    for (Direct& direct : direct_) {
        sd_bus_slot_unref(direct.slot);
    }
    direct_.clear();
    local_.clear();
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
        cancelDirect();
        return false;
    }
    const bool complete = bus_ ? runDirect(deadline) : runEventLoop(deadline);
    if (!complete) {
        expired_ = true;
        queue_.clear();
        cancelDirect();
    }
    return complete;
}

bool CallPipeline::runEventLoop(QDeadlineTimer deadline) {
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
    return complete;
}

// sd-bus answers a call that timed out, and every call of a connection that broke, with an error reply:
// each handler is called once either way.
bool CallPipeline::runDirect(QDeadlineTimer deadline) {
    while (inFlight_ > 0 || !queue_.empty()) {
        if (!local_.empty()) {
            auto [handler, reply] = std::move(local_.front());
            local_.pop_front();
            answer(handler, reply);
            continue;
        }
        const int processed = sd_bus_process(bus_, nullptr);
        if (processed > 0) {
            continue;
        }
        if (processed < 0) {
            qCWarning(lcAccessibility, "the connection to the accessibility bus broke: %s",
                      std::strerror(-processed));
            return false;
        }
        if (deadline.hasExpired()) {
            return false;
        }
        const uint64_t wait = deadline.isForever()
                                  ? UINT64_MAX
                                  : uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                                                 deadline.remainingTimeAsDuration())
                                                 .count());
        if (const int waited = sd_bus_wait(bus_, wait); waited < 0 && waited != -EINTR) {
            qCWarning(lcAccessibility, "waiting on the accessibility bus failed: %s", std::strerror(-waited));
            return false;
        }
    }
    return true;
}

}  // namespace cv::atspi

#pragma once

#include <QList>
#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace cv::crashreport {

// Watches the main thread's event loop from a thread of its own. When the loop shows work (an event
// delivered on the main thread), the watchdog posts it a heartbeat; a heartbeat not answered within
// `timeout` is a hang, reported once, with the main thread's stack. An idle loop receives nothing, so the
// main thread is never woken for the watch. Made and destroyed on the main thread, while the application
// object exists.
class HangWatchdog : public QObject {
    Q_OBJECT

public:
    using HangReport = std::function<void(const QList<quint64>& mainThreadFrames)>;

    HangWatchdog(std::chrono::milliseconds timeout, HangReport report);
    ~HangWatchdog() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch();
    void noteActivity();
    void answer(quint64 heartbeat);

    const std::chrono::milliseconds timeout_;
    const HangReport report_;
    const pthread_t mainThread_;
    QObject heartbeats_;  // the heartbeats' receiver on the main thread; its events are not activity
    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<bool> active_{false};  // an event was delivered since the last heartbeat was posted
    quint64 answered_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace cv::crashreport

#pragma once

#include "platform/Clock.h"

#include <QList>
#include <QMutex>
#include <QPointer>

#include <algorithm>

namespace cv::testing {

// A clock that moves only when told. Delayed work runs from advance(), in due order, on the calling thread.
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 12, 17), QTime(10, 54, 55), Qt::UTC))
        : start_(start), now_(start) {}

    QDateTime now() const override {
        QMutexLocker lock(&mutex_);
        return now_;
    }

    // Moves with now(): the milliseconds since the clock's start.
    std::chrono::nanoseconds steadyNow() const override {
        QMutexLocker lock(&mutex_);
        return std::chrono::milliseconds(start_.msecsTo(now_));
    }

    void callAfter(std::chrono::milliseconds delay, QObject* context, std::function<void()> work) override {
        QMutexLocker lock(&mutex_);
        pending_.append(
            {now_.addMSecs(delay.count()), sequence_++, QPointer<QObject>(context), std::move(work)});
    }

    // Moves time forward, running every piece of delayed work that falls due on the way.
    void advance(std::chrono::milliseconds by) {
        QDateTime target;
        {
            QMutexLocker lock(&mutex_);
            target = now_.addMSecs(by.count());
        }
        for (;;) {
            Pending due;
            {
                QMutexLocker lock(&mutex_);
                auto next =
                    std::min_element(pending_.begin(), pending_.end(), [](const auto& a, const auto& b) {
                        return a.at != b.at ? a.at < b.at : a.sequence < b.sequence;
                    });
                if (next == pending_.end() || next->at > target) {
                    now_ = target;
                    return;
                }
                due = *next;
                pending_.erase(next);
                now_ = due.at;
            }
            if (due.context) {
                due.work();
            }
        }
    }

    void advanceSeconds(double seconds) { advance(std::chrono::milliseconds(qRound64(seconds * 1000))); }

    qsizetype pendingCount() const {
        QMutexLocker lock(&mutex_);
        return pending_.size();
    }

private:
    struct Pending {
        QDateTime at;
        quint64 sequence = 0;
        QPointer<QObject> context;
        std::function<void()> work;
    };
    mutable QMutex mutex_;
    const QDateTime start_;
    QDateTime now_;
    quint64 sequence_ = 0;
    QList<Pending> pending_;
};

}  // namespace cv::testing

#pragma once

#include "platform/Workspace.h"

#include <QList>
#include <QMutex>

namespace cv::testing {

class FakeWorkspace : public Workspace {
public:
    std::optional<RunningApplication> frontmostApplication() override {
        QMutexLocker lock(&mutex_);
        return frontmost_;
    }
    void setFrontmost(std::optional<RunningApplication> app) {
        QMutexLocker lock(&mutex_);
        frontmost_ = std::move(app);
    }
    void activate(const RunningApplication& app) override { activated.append(app); }
    void setActivationObserver(std::function<void(const RunningApplication&)> observer) override {
        observer_ = std::move(observer);
    }
    // Brings `app` to the front as the desktop would, telling the observer.
    void bringToFront(const RunningApplication& app) {
        setFrontmost(app);
        if (observer_) {
            observer_(app);
        }
    }

    QList<RunningApplication> activated;

private:
    std::function<void(const RunningApplication&)> observer_;
    QMutex mutex_;
    std::optional<RunningApplication> frontmost_;
};

}  // namespace cv::testing

#pragma once

#include "platform/Workspace.h"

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

private:
    QMutex mutex_;
    std::optional<RunningApplication> frontmost_;
};

}  // namespace cv::testing

#pragma once

#include "platform/RunningApplication.h"
#include "platform/Workspace.h"

#include <optional>

namespace cv {

// The last application other than this program that was in front: the one a panel opened now searches.
// It stays unchanged while this program's own windows are in front. Main thread.
class LastActiveApplication {
public:
    // `self`: this program as the workspace names it (its process id, and its identifier when it has one).
    explicit LastActiveApplication(RunningApplication self) : self_(std::move(self)) {}

    // Takes the frontmost application now and after every activation the workspace reports.
    void observe(Workspace& workspace);
    // Takes the workspace's frontmost application, unless there is none or it is this program.
    void update(Workspace& workspace);

    const std::optional<RunningApplication>& application() const { return application_; }

private:
    bool isSelf(const RunningApplication& app) const;

    RunningApplication self_;
    std::optional<RunningApplication> application_;
};

}  // namespace cv

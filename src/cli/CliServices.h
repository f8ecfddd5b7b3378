#pragma once

#include "menu/AccessibilityService.h"
#include "platform/Accessibility.h"
#include "platform/RunningApplication.h"
#include "platform/Workspace.h"
#include "search/UsageTracker.h"

#include <QList>

#include <functional>

namespace cv::cli {

// What the commands work with. Commands run on a worker thread; `onMain` runs work on the main thread and
// waits for it (the preference store and the usage history live there).
struct CliServices {
    Accessibility& accessibility;
    Workspace& workspace;
    AccessibilityService& menus;
    UsageTracker& usage;
    // The applications that can be read, with their names and identifiers.
    std::function<QList<RunningApplication>()> readableApplications;
    std::function<void(const std::function<void()>&)> onMain;
};

}  // namespace cv::cli

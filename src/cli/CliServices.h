#pragma once

#include "menu/AccessibilityService.h"
#include "platform/Accessibility.h"
#include "platform/RunningApplication.h"
#include "platform/Workspace.h"
#include "search/UsageTracker.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace cv::cli {

// An application registered on the accessibility interface, as --app may name it.
struct ApplicationCandidate {
    RunningApplication app;
    QStringList otherNames;  // the process's names and the window class, matched as well
};

// What the commands work with. Commands run on a worker thread; `onMain` runs work on the main thread and
// waits for it (the preference store and the usage history live there).
struct CliServices {
    enum class Naming {
        WithoutAsking,  // named by process and windows alone: no application is asked
        AskEach,  // each application is asked for its registered name too, all at once with one deadline
    };

    Accessibility& accessibility;
    Workspace& workspace;
    AccessibilityService& menus;
    UsageTracker& usage;
    // The applications that can be read.
    std::function<QList<ApplicationCandidate>(Naming)> readableApplications;
    // The application of a process with its registered name (the one application is asked).
    std::function<RunningApplication(pid_t)> namedApplication;
    // Why the accessibility interface cannot be used, when isProcessTrusted() says it cannot.
    std::function<QString()> unavailableReason;
    std::function<void(const std::function<void()>&)> onMain;
    // Saves the preference changes made so far before the process ends, giving a process that holds the file
    // a few seconds; why they could not be saved, or none once they are.
    std::function<std::optional<QString>()> savePreferences;
};

}  // namespace cv::cli

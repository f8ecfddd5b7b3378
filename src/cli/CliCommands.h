#pragma once

#include "cli/CliOptions.h"
#include "cli/CliServices.h"

#include <QTextStream>

namespace cv::cli {

// Runs one command; blocks its (worker) thread; returns the exit status.
int runCommand(const Options& options, CliServices& services, QTextStream& out, QTextStream& err);

// The application the options name: --pid, --app (name or identifier, case-insensitive), else the one in
// front. Prints the reason and gives the exit status when there is none.
std::variant<RunningApplication, int> targetApplication(const Options& options, CliServices& services,
                                                        QTextStream& err);

}  // namespace cv::cli

#pragma once

#include "platform/RunningApplication.h"

#include <optional>

namespace cv::testing {

// "pid name identifier", or "none": an application as a failed comparison shows it.
inline QString described(const std::optional<RunningApplication>& app) {
    return app ? QStringLiteral("%1 %2 %3")
                     .arg(app->processIdentifier)
                     .arg(app->localizedName.value_or(QStringLiteral("(no name)")),
                          app->bundleIdentifier.value_or(QStringLiteral("(no identifier)")))
               : QStringLiteral("none");
}

}  // namespace cv::testing

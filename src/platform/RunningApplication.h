#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

#include <sys/types.h>

namespace cv {

// An application running in the user's session, as the workspace names it.
struct RunningApplication {
    pid_t processIdentifier = 0;
    std::optional<QString> localizedName;
    std::optional<QString> bundleIdentifier;
    // What earlier versions identified the application by, where that differs: its usage counts may be
    // stored under these.
    QStringList formerBundleIdentifiers = {};

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

}  // namespace cv

Q_DECLARE_METATYPE(cv::RunningApplication)

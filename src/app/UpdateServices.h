#pragma once

#include "update/SelfUpdater.h"
#include "update/UpdateCheckService.h"

#include <QString>

namespace cv {

// Finding and installing updates, for a build that updates itself; the caller keeps them for the shell's
// lifetime.
struct UpdateServices {
    UpdateCheckService& check;
    SelfUpdater& updater;
    QString currentVersion;  // as the update events report it
};

}  // namespace cv

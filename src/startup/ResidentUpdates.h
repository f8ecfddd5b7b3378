#pragma once

#include "app/UpdateServices.h"
#include "platform/linux/install/UserInstall.h"
#include "platform/qt/NetworkHttpDownload.h"
#include "platform/qt/NetworkHttpFetch.h"
#include "update/SelfUpdater.h"
#include "update/UpdateCheckBuildSettings.h"
#include "update/UpdateCheckService.h"

namespace cv {

struct ResidentBackends;

// Finding and installing updates in the resident program: the update check against the manifest of the
// build's update host, and the self-updater of the user install the program runs from (which refuses, with
// the reason, for a package or a build tree). Only a build updated by the self-updater hands them out: one
// updated by the package manager, or by nothing, neither checks nor offers updates. Made before the shell,
// lives as long as the program.
class ResidentUpdates {
public:
    ResidentUpdates(ResidentBackends& backends, AnalyticsService& analytics, CrashReporting& crashReporting);
    ResidentUpdates(const ResidentUpdates&) = delete;
    ResidentUpdates& operator=(const ResidentUpdates&) = delete;

    // How this build is updated.
    UpdateMethod method() const { return method_; }
    // The check and the self-updater; none unless the build updates itself.
    UpdateServices* services() { return method_ == UpdateMethod::selfUpdater ? &services_ : nullptr; }

private:
    UpdateMethod method_;
    NetworkHttpFetch fetch_;
    NetworkHttpDownload download_;
    UserInstall install_;
    UpdateCheckService check_;
    SelfUpdater updater_;
    UpdateServices services_;
};

}  // namespace cv

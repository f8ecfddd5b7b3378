#include "startup/ResidentUpdates.h"

#include "platform/linux/install/DetachedProcessStarter.h"
#include "platform/linux/install/LibarchiveUnpacker.h"
#include "platform/linux/install/MinisignSealVerifier.h"
#include "platform/linux/install/TrustedUpdateKey.h"
#include "startup/LinuxBackends.h"
#include "telemetry/SystemFacts.h"
#include "update/UpdateCheckBuildSettings.h"

#include <QCoreApplication>

namespace cv {

ResidentUpdates::ResidentUpdates(ResidentBackends& backends, AnalyticsService& analytics,
                                 CrashReporting& crashReporting)
    : method_(updateMethodFromBuildSettings())
    , check_({fetch_, backends.system, backends.preferences, backends.clock, analytics, crashReporting},
             updateManifestUrlFromBuildSettings())
    , updater_(download_, install_,
               std::make_shared<UpdateInstaller>(std::make_shared<LibarchiveUnpacker>(),
                                                 std::make_shared<MinisignSealVerifier>(trustedUpdateKey()),
                                                 std::make_shared<DetachedProcessStarter>(), updateWorkRoot(),
                                                 currentAppVersion(backends.system)),
               // Once the updater script runs: the program ends the way its Quit item ends it.
               [] { QCoreApplication::exit(0); })
    , services_{check_, updater_, currentAppVersion(backends.system)} {
    updater_.removeLeftovers();
}

}  // namespace cv

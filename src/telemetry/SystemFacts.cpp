#include "telemetry/SystemFacts.h"

namespace cv {

QString currentAppVersion(const SystemInfo& system) {
    return system.appVersion().value_or(QStringLiteral("0.0.0"));
}

QString currentBuildNumber(const SystemInfo& system) {
    return system.buildNumber().value_or(QStringLiteral("0"));
}

QString osVersionString(const SystemInfo& system) {
    return system.osVersion();
}

QString hardwareModel(const SystemInfo& system) {
    return system.hardwareModel();
}

}  // namespace cv

#pragma once

#include "platform/SystemInfo.h"

#include <QString>

namespace cv {

// The system facts as reported to outside services, with their fallbacks applied.
QString currentAppVersion(const SystemInfo& system);   // "0.0.0" when unknown
QString currentBuildNumber(const SystemInfo& system);  // "0" when unknown
QString osVersionString(const SystemInfo& system);     // major.minor.patch
QString hardwareModel(const SystemInfo& system);       // empty when unknown

}  // namespace cv

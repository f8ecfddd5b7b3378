#pragma once

#include "telemetry/AnalyticsConfig.h"

namespace cv {

// The configuration compiled into this build. A build without the settings gets one that sends nothing.
AnalyticsConfig analyticsConfigFromBuildSettings();

}  // namespace cv

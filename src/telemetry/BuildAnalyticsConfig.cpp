#include "telemetry/BuildAnalyticsConfig.h"

#include "telemetry/AptabaseEndpoint.h"

#ifndef CINDERVAULT_APTABASE_APP_KEY
#define CINDERVAULT_APTABASE_APP_KEY ""
#endif
#ifndef CINDERVAULT_APTABASE_HOST
#define CINDERVAULT_APTABASE_HOST ""
#endif
#ifndef CINDERVAULT_CRASH_REPORT_DSN
#define CINDERVAULT_CRASH_REPORT_DSN ""
#endif

namespace cv {

AnalyticsConfig analyticsConfigFromBuildSettings() {
    AnalyticsConfig config;
    config.appKey = QString::fromUtf8(CINDERVAULT_APTABASE_APP_KEY);
    config.endpoint = aptabaseEndpoint(config.appKey, QString::fromUtf8(CINDERVAULT_APTABASE_HOST));
    config.crashReportDSN = QString::fromUtf8(CINDERVAULT_CRASH_REPORT_DSN);
    return config;
}

}  // namespace cv

#include "app/FirstLaunch.h"

#include "settings/PreferenceKeys.h"

namespace cv::FirstLaunch {

bool opensOnboarding(const Preferences& preferences, bool trusted) {
    return !(preferences.hasLaunchedBefore() && trusted);
}

bool check(Preferences& preferences, bool trusted, const std::function<void()>& showOnboarding) {
    if (!opensOnboarding(preferences, trusted)) {
        return false;
    }
    showOnboarding();
    preferences.writeBool(PreferenceKeys::hasLaunchedBefore, true);
    return true;
}

}  // namespace cv::FirstLaunch

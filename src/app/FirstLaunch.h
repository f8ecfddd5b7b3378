#pragma once

#include "settings/Preferences.h"

#include <functional>

namespace cv::FirstLaunch {

// Whether this launch opens the onboarding window: on the first launch, and on every launch while the
// accessibility permission is missing.
bool opensOnboarding(const Preferences& preferences, bool trusted);

// The launch check: when the onboarding opens, `showOnboarding` runs and then `hasLaunchedBefore` is stored
// as true (each time, also when it already was). Returns whether the onboarding opened.
bool check(Preferences& preferences, bool trusted, const std::function<void()>& showOnboarding);

}  // namespace cv::FirstLaunch

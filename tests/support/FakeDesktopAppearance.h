#pragma once

#include "platform/DesktopAppearance.h"

namespace cv::testing {

// A desktop whose colour-scheme preference the test sets.
class FakeDesktopAppearance : public DesktopAppearance {
public:
    ColorSchemePreference colorScheme() const override { return scheme_; }
    void setColorScheme(ColorSchemePreference scheme) {
        scheme_ = scheme;
        Q_EMIT colorSchemeChanged();
    }

private:
    ColorSchemePreference scheme_ = ColorSchemePreference::none;
};

}  // namespace cv::testing

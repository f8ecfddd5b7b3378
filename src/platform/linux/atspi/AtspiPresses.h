#pragma once

#include "platform/Accessibility.h"
#include "platform/linux/atspi/AtspiPeerPress.h"

namespace cv::atspi {

class AtspiBusyApplications;
class AtspiElement;

// Pressing menu items: over the application's own bus where it serves one (see AtspiPeerPress), else over
// the accessibility bus, with the application noted busy until it has answered a call sent right behind
// the press. Any thread but the main one.
class AtspiPresses {
public:
    explicit AtspiPresses(AtspiBusyApplications& busy) : busy_(busy) {}

    // Success once the press has left this process; the application's answer to it is not waited for.
    AXError press(const AtspiElement& target);
    // Blocks until the presses made over the applications' own buses are done (see AtspiPeerPress).
    void finish();
    bool outstanding() const { return peerPress_.holdingAny(); }

private:
    AtspiBusyApplications& busy_;
    AtspiPeerPress peerPress_{QStringLiteral("cindervault-press")};
};

}  // namespace cv::atspi

#pragma once

#include "platform/InstanceLock.h"

namespace cv::testing {

// An instance lock whose state the test sets: another holder has it (`heldElsewhere`), or nobody has.
class FakeInstanceLock : public InstanceLock {
public:
    explicit FakeInstanceLock(bool heldElsewhere) : heldElsewhere_(heldElsewhere) {}

    Take take() override {
        taken_ = taken_ || !heldElsewhere_;
        return taken_ ? Take::Taken : Take::HeldElsewhere;
    }
    bool isHeld() const override { return heldElsewhere_ || taken_; }

private:
    bool heldElsewhere_;
    bool taken_ = false;
};

}  // namespace cv::testing

#pragma once

namespace cv {

// The lock that makes one process the resident instance of a session. The kernel holds it for the process:
// it ends with the process however that ends, and a process that is gone never leaves it taken. Main thread.
class InstanceLock {
public:
    enum class Take {
        Taken,          // this object holds it until it goes
        HeldElsewhere,  // another holder has it
        Unavailable,    // it cannot be made here (no place for its file)
    };

    virtual ~InstanceLock() = default;

    // Tries once, never waits.
    virtual Take take() = 0;
    // Whether a holder has it now, without taking it even for a moment.
    virtual bool isHeld() const = 0;
};

}  // namespace cv

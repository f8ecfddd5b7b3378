#pragma once

#include "platform/linux/atspi/MenuReadMemory.h"

#include <QString>

#include <atomic>

namespace cv::atspi {

class AtspiBusyApplications;

// What menu reads leave for the next read of the same application (see MenuReadMemory), and the look again
// at the key bindings a read took from it: asked of the application in the background right after, the
// answers kept, so that a shortcut changed meanwhile shows from the next read on. Any thread.
class AtspiBindingRecheck {
public:
    // `busy`: applications not to ask again now.
    explicit AtspiBindingRecheck(AtspiBusyApplications& busy) : busy_(busy) {}
    // Waits for a recheck still running (bounded by the call timeouts).
    ~AtspiBindingRecheck();
    AtspiBindingRecheck(const AtspiBindingRecheck&) = delete;
    AtspiBindingRecheck& operator=(const AtspiBindingRecheck&) = delete;

    // What the last read of `service` left.
    MenuReadMemory::Read memoryOf(const QString& service) const { return memory_.of(service); }
    // Keeps what a read of `service` left; where it took `bindingsKept` bindings from the memory, they are
    // asked again. One recheck at a time (another read that keeps bindings asks again); skipped while the
    // application is busy with a press or silent.
    void keep(const QString& service, MenuReadMemory::Read read, int bindingsKept);

private:
    void recheck(const QString& service, MenuReadMemory::Bindings bindings);

    AtspiBusyApplications& busy_;
    MenuReadMemory memory_;
    std::atomic<bool> recheckRunning_{false};
};

}  // namespace cv::atspi

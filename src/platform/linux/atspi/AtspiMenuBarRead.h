#pragma once

#include "platform/Accessibility.h"
#include "platform/linux/atspi/AtspiBindingRecheck.h"
#include "platform/linux/atspi/AtspiMenuTree.h"
#include "platform/linux/atspi/CallPipeline.h"

#include <memory>
#include <variant>

namespace cv::atspi {

class AtspiBusyApplications;
class AtspiWindowHistory;

// An application's menu bar and everything below it, read in one go (see AtspiMenuTreeReader): one short
// call first, so that an application that does not answer costs that one wait, and none at all for one
// known to be busy. Blocks: not on the main thread. Any thread.
class AtspiMenuBarRead {
public:
    enum class Mode {
        Pipelined,  // a menu tree is read in one go, every call in flight at once, using the toolkit's cache
        PipelinedWithoutCache,  // the same, asking every object for everything
        Sequential,  // the same calls one at a time, without a deadline (the baseline of measurements)
    };

    // `transport`: how a read's calls go (see CallPipeline). `busy`: applications not to read now, and
    // told of one that does not answer; `windows`: which window's menu bar the user sees.
    AtspiMenuBarRead(Mode mode, CallPipeline::Transport transport, AtspiBusyApplications& busy,
                     const AtspiWindowHistory& windows)
        : mode_(mode), transport_(transport), busy_(busy), windows_(windows), bindings_(busy) {}

    // The tree of the application `application`; the error of a read that got none.
    std::variant<std::shared_ptr<const MenuTree>, AXError> read(const ObjectRef& application);

private:
    const Mode mode_;
    const CallPipeline::Transport transport_;
    AtspiBusyApplications& busy_;
    const AtspiWindowHistory& windows_;
    AtspiBindingRecheck bindings_;
};

}  // namespace cv::atspi

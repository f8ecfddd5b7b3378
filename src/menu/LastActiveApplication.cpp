#include "menu/LastActiveApplication.h"

namespace cv {

void LastActiveApplication::observe(Workspace& workspace) {
    update(workspace);
    // The notification's own content is not used: the workspace is asked again.
    workspace.setActivationObserver([this, &workspace](const RunningApplication&) { update(workspace); });
}

void LastActiveApplication::update(Workspace& workspace) {
    const std::optional<RunningApplication> front = workspace.frontmostApplication();
    if (front && !isSelf(*front)) {
        application_ = front;
    }
}

bool LastActiveApplication::isSelf(const RunningApplication& app) const {
    // By process first; by identifier only when both have one, so that an application without an identifier
    // is never mistaken for this program.
    if (app.processIdentifier == self_.processIdentifier) {
        return true;
    }
    return app.bundleIdentifier && self_.bundleIdentifier && *app.bundleIdentifier == *self_.bundleIdentifier;
}

}  // namespace cv

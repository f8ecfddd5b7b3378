#include "menu/MenuItemRunner.h"

#include "util/Logging.h"
#include "util/Threads.h"

namespace cv {

namespace {

const char* describe(PressOutcome outcome) {
    switch (outcome) {
        case PressOutcome::Pressed:
            return "pressed";
        case PressOutcome::Disabled:
            return "it is disabled, so it was not pressed";
        case PressOutcome::PressFailed:
            return "the press failed";
        case PressOutcome::EnabledReadFailed:
            return "its enabled state could not be read, so it was not pressed";
        case PressOutcome::NoElement:
            return "it has no accessibility element, so it was not pressed";
    }
    return "unknown outcome";
}

// A press from the panel has nobody to tell but the log: each one that did not go through is written there.
void logUnsuccessful(const MenuItem& item, PressOutcome outcome) {
    if (outcome != PressOutcome::Pressed) {
        qCWarning(lcMenu, "menu item \"%s\" of %s did not run: %s", qUtf8Printable(item.pathKey()),
                  qUtf8Printable(item.appName), describe(outcome));
    }
}

}  // namespace

MenuItemRunner::MenuItemRunner(Accessibility& accessibility, RunCounter& usage, Clock& clock, QObject* parent)
    : QObject(parent), accessibility_(accessibility), usage_(usage), clock_(clock) {}

void MenuItemRunner::pressAfter(const MenuItem& item, std::chrono::milliseconds delay) {
    clock_.callAfter(delay, this, [this, item] { pressNow(item); });
}

void MenuItemRunner::pressNow(const MenuItem& item) {
    QPointer<MenuItemRunner> self(this);
    Accessibility* accessibility = &accessibility_;
    runInBackground([self, accessibility, item] {
        const PressOutcome outcome = pressMenuItemElement(item, *accessibility);
        logUnsuccessful(item, outcome);  // here, so that it is logged also when the runner is gone
        runOnMainThread(self, [self, item, outcome] {
            const bool counted = recordPress(item, outcome, self->usage_);
            Q_EMIT self->finished(item, outcome, counted);
        });
    });
}

}  // namespace cv

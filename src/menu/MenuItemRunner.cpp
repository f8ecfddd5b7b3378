#include "menu/MenuItemRunner.h"

#include "util/Threads.h"

namespace cv {

MenuItemRunner::MenuItemRunner(Accessibility& accessibility, UsageTracker& usage, Clock& clock,
                               QObject* parent)
    : QObject(parent), accessibility_(accessibility), usage_(usage), clock_(clock) {}

void MenuItemRunner::pressAfter(const MenuItem& item, std::chrono::milliseconds delay) {
    clock_.callAfter(delay, this, [this, item] { pressNow(item); });
}

void MenuItemRunner::pressNow(const MenuItem& item) {
    QPointer<MenuItemRunner> self(this);
    Accessibility* accessibility = &accessibility_;
    runInBackground([self, accessibility, item] {
        const PressOutcome outcome = pressMenuItemElement(item, *accessibility);
        runOnMainThread(self, [self, item, outcome] {
            const bool counted = recordPress(item, outcome, self->usage_);
            Q_EMIT self->finished(item, outcome, counted);
        });
    });
}

}  // namespace cv

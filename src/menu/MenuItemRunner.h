#pragma once

#include "menu/MenuItem.h"
#include "menu/MenuItemPress.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"

#include <QObject>

#include <chrono>

namespace cv {

class RunCounter;

// Runs chosen menu items after a delay, independently of the panel that chose them. The accessibility calls
// of a press go to a worker thread, so that an application that does not answer never stalls this program;
// the run is counted back on the main thread. Lives on the main thread for the whole run of the program.
class MenuItemRunner : public QObject {
    Q_OBJECT
public:
    MenuItemRunner(Accessibility& accessibility, RunCounter& usage, Clock& clock, QObject* parent = nullptr);

    // Presses a copy of `item` once `delay` has passed.
    void pressAfter(const MenuItem& item, std::chrono::milliseconds delay);
    // Presses `item` now (from a worker thread) and reports through `finished`; a press that did not go
    // through is also logged (cindervault.menu) with the item's path and the outcome.
    void pressNow(const MenuItem& item);

Q_SIGNALS:
    void finished(const cv::MenuItem& item, cv::PressOutcome outcome, bool counted);

private:
    Accessibility& accessibility_;
    RunCounter& usage_;
    Clock& clock_;
};

}  // namespace cv

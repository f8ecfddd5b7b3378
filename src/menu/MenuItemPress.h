#pragma once

#include "menu/MenuItem.h"
#include "platform/Accessibility.h"

namespace cv {

class RunCounter;

enum class PressOutcome {
    Pressed,            // enabled at press time and the press went through: counts as a run
    Disabled,           // the element (or a menu it is in) said it was disabled: not pressed, as the user
                        // could not choose it
    PressFailed,        // the press itself failed
    EnabledReadFailed,  // the enabled state could not be read: nothing was pressed
    NoElement,          // the item has no element
};

// The accessibility part of running an item: reads the enabled state again now, then presses it unless it is
// disabled. Blocks on the target application; call it off the main thread when that matters.
PressOutcome pressMenuItemElement(const MenuItem& item, Accessibility& accessibility);

// Counts the run of a successful press under the item's application and path keys. Main thread.
bool recordPress(const MenuItem& item, PressOutcome outcome, RunCounter& usage);

// Presses the item and counts a successful run; true when it was pressed and counted.
bool press(const MenuItem& item, Accessibility& accessibility, RunCounter& usage);

}  // namespace cv

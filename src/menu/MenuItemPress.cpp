#include "menu/MenuItemPress.h"

#include "menu/RunCounter.h"

namespace cv {

PressOutcome pressMenuItemElement(const MenuItem& item, Accessibility& accessibility) {
    if (!item.axElement) {
        return PressOutcome::NoElement;
    }
    const AttributeRead enabledRead = accessibility.copyAttributeValue(item.axElement, AXAttribute::Enabled);
    if (!enabledRead.succeeded()) {
        return PressOutcome::EnabledReadFailed;
    }
    // Only a Boolean false means disabled; a missing value or another type counts as enabled. A disabled item
    // is not pressed: toolkits run some of them anyway (an item inside a greyed submenu), which the user
    // could never have done.
    const bool* enabled = enabledRead.as<bool>();
    if (enabled && !*enabled) {
        return PressOutcome::Disabled;
    }
    if (accessibility.performAction(item.axElement, AXAction::Press) != AXError::Success) {
        return PressOutcome::PressFailed;
    }
    return PressOutcome::Pressed;
}

bool recordPress(const MenuItem& item, PressOutcome outcome, RunCounter& usage) {
    if (outcome != PressOutcome::Pressed) {
        return false;
    }
    usage.recordUsage(item.applicationKey(), item.pathKey(), item.formerApplicationKeys());
    return true;
}

bool press(const MenuItem& item, Accessibility& accessibility, RunCounter& usage) {
    return recordPress(item, pressMenuItemElement(item, accessibility), usage);
}

}  // namespace cv

#include "menu/MenuItemPress.h"

#include "menu/RunCounter.h"
#include "platform/MenuSource.h"

namespace cv {

PressOutcome pressMenuItemElement(const MenuItem& item, Accessibility& accessibility) {
    if (!item.axElement) {
        return PressOutcome::NoElement;
    }
    // A disabled item is not pressed: toolkits run some of them anyway (an item inside a greyed submenu, an
    // action activated by name), which the user could never have done.
    if (const auto* own = dynamic_cast<const PressableElement*>(item.axElement.get())) {
        const std::optional<bool> enabled = own->enabledNow();
        if (!enabled) {
            return PressOutcome::EnabledReadFailed;
        }
        if (!*enabled) {
            return PressOutcome::Disabled;
        }
        return own->press() == AXError::Success ? PressOutcome::Pressed : PressOutcome::PressFailed;
    }
    const AttributeRead enabledRead = accessibility.copyAttributeValue(item.axElement, AXAttribute::Enabled);
    if (!enabledRead.succeeded()) {
        return PressOutcome::EnabledReadFailed;
    }
    // Only a Boolean false means disabled; a missing value or another type counts as enabled.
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

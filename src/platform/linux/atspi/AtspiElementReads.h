#pragma once

#include "platform/Accessibility.h"

namespace cv::atspi {

class AtspiElement;

// Reading an object's attributes (not the application's: its menu bar is a read of its own).

inline AttributeRead attributeValue(AXValue value) {
    return {AXError::Success, std::move(value)};
}
inline AttributeRead attributeFailure(AXError error = AXError::Failure) {
    return {error, {}};
}

// From the menu tree read in one go while it is alive (an answer the tree lacks is CannotComplete), else
// asked of the application afresh. Asking blocks: not on the main thread.
AttributeRead readElementAttribute(const AtspiElement& element, AXAttribute attribute);

}  // namespace cv::atspi

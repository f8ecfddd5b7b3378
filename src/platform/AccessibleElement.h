#pragma once

#include <QByteArray>

#include <memory>

namespace cv {

// One element of another application's accessibility tree. The handle keeps its element alive for as long as
// any copy exists; what "alive" means (a retained object, a bus address) is the backend's business.
class AccessibleElement {
public:
    virtual ~AccessibleElement() = default;
    // Stable for the element's life and equal for two handles of the same element: lets a walk notice that it
    // has been somewhere before.
    virtual QByteArray identity() const = 0;
};

using ElementRef = std::shared_ptr<const AccessibleElement>;

}  // namespace cv

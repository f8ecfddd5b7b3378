#pragma once

#include <QObject>

#include <memory>

namespace cv {

// Deletes a QObject once control is back in the event loop: for objects that may be let go from inside
// one of their own event handlers or callbacks.
struct DeferredDelete {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename T>
using DeferredPointer = std::unique_ptr<T, DeferredDelete>;

}  // namespace cv

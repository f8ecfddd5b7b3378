#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <variant>

#include <sys/types.h>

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

enum class AXAttribute {
    MenuBar,                // element, on the application element
    Children,               // list of elements
    Title,                  // string
    Role,                   // string: "AXMenu", "AXMenuItem", ...
    Enabled,                // Boolean
    MenuItemCmdModifiers,   // integer: 1 Shift, 2 Option, 4 Control, 8 no Command
    MenuItemCmdChar,        // string
    MenuItemCmdVirtualKey,  // integer key code
    MenuFilling,            // integer, on the menu bar: a MenuFilling (absent: Whole)
};

// How an application fills its menus. Where it fills them only as they open, a menu found empty may hold
// items the user would see.
enum class MenuFilling : qint64 {
    Whole = 0,          // every menu is there before it is opened: an empty one is empty
    OnOpening = 1,      // submenus are filled as they open
    OnOpeningKept = 2,  // the same, and a menu opened once stays filled for later reads
};

enum class AXAction { Press };

// Result of a call; Success is the only result that carries a value.
enum class AXError {
    Success = 0,
    Failure,               // the call failed for an unspecified reason
    NoValue,               // the attribute exists but holds nothing
    AttributeUnsupported,  // the element has no such attribute
    InvalidElement,        // the element is gone
    CannotComplete,        // the application did not answer in time
    NotTrusted,            // this program may not use the accessibility interface
};

using AXValue = std::variant<std::monostate, bool, qint64, QString, ElementRef, QList<ElementRef>>;

struct AttributeRead {
    AXError result = AXError::Failure;
    AXValue value;

    bool succeeded() const { return result == AXError::Success; }
    // The value when the call succeeded and holds a T; nullptr otherwise (absent, failed or another type).
    template <typename T>
    const T* as() const {
        return succeeded() ? std::get_if<T>(&value) : nullptr;
    }
};

// The calls this program makes to the accessibility interface. Implementations are safe to call from any
// thread; menu reads run on worker threads.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    // Asked afresh at every use, never cached by callers.
    virtual bool isProcessTrusted() = 0;
    // Asks the system to grant access (the prompt); only its effect matters.
    virtual void requestTrust() = 0;
    // The application element of a process; null when the backend cannot name one.
    virtual ElementRef applicationElement(pid_t pid) = 0;
    virtual AttributeRead copyAttributeValue(const ElementRef& element, AXAttribute attribute) = 0;
    virtual AXError performAction(const ElementRef& element, AXAction action) = 0;
    // Blocks until the presses made are done with their applications (a window one opened is closed), so that
    // a process that is about to end leaves nothing half done; not on the main thread.
    virtual void finishPresses() {}
    // Whether finishPresses would wait now.
    virtual bool pressesOutstanding() { return false; }
};

}  // namespace cv

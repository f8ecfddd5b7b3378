#pragma once

#include "platform/AccessibleElement.h"
#include "platform/MenuTree.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include <sys/types.h>

namespace cv {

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
    // Calls `answer` on the main thread with isProcessTrusted()'s answer, but never with one assumed before
    // any check was made: a backend that answers the main thread from its last check waits for the first
    // one. Nothing is called once `context` is gone. Main thread.
    virtual void whenTrustKnown(QObject* context, std::function<void(bool trusted)> answer) {
        Q_UNUSED(context);
        answer(isProcessTrusted());
    }
    // Asks the system to grant access (the prompt); only its effect matters.
    virtual void requestTrust() = 0;
    // The application element of a process; null when the backend cannot name one.
    virtual ElementRef applicationElement(pid_t pid) = 0;
    virtual AttributeRead copyAttributeValue(const ElementRef& element, AXAttribute attribute) = 0;
    virtual AXError performAction(const ElementRef& element, AXAction action) = 0;
    // A backend that reads a whole menu bar in one go hands it over as a typed tree: the tree, or the error a
    // read of the MenuBar attribute would answer. Nothing where it reads attribute by attribute only: the
    // reader then walks the attributes itself.
    virtual std::optional<std::variant<MenuTree, AXError>> readMenuTree(const ElementRef& application) {
        (void)application;
        return std::nullopt;
    }
    // Blocks until the presses made are done with their applications (a window one opened is closed), so that
    // a process that is about to end leaves nothing half done; not on the main thread.
    virtual void finishPresses() {}
    // Whether finishPresses would wait now.
    virtual bool pressesOutstanding() { return false; }
};

}  // namespace cv

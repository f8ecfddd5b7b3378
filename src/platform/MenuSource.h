#pragma once

#include "platform/Accessibility.h"
#include "platform/MenuTree.h"
#include "platform/RunningApplication.h"

#include <QString>

#include <optional>
#include <variant>

namespace cv {

// A way of reading an application's menus besides the menu bar of its accessibility tree: a menu model its
// toolkit exports, the menus it hands a desktop's global menu. Safe to call from any thread; blocks on the
// application: never on the main thread. The handles of its trees press themselves (PressableElement).
class MenuSource {
public:
    virtual ~MenuSource() = default;
    // A short lower-case name for logs: "gtk", "dbusmenu".
    virtual QString name() const = 0;
    // The application's menus as this source has them. NoValue: the source has none for this application;
    // CannotComplete: the application did not answer in time.
    virtual std::variant<MenuTree, AXError> readMenuTree(const RunningApplication& app) = 0;
};

// The handle of an item a MenuSource read: it is asked and pressed through its own source, not through the
// accessibility interface. Safe to use from any thread; blocks on the application.
class PressableElement : public AccessibleElement {
public:
    // Whether the application lets the user use the item now; none when it could not say.
    virtual std::optional<bool> enabledNow() const = 0;
    // Runs the item as the user's click on it would. Returns once the application has taken the press, not
    // once it has done what the item does (a dialog the item opens may stay up long after).
    virtual AXError press() const = 0;
};

}  // namespace cv

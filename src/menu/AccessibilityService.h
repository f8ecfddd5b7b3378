#pragma once

#include "menu/MenuItem.h"
#include "menu/MenuRead.h"
#include "menu/ShortcutText.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/PlatformTraits.h"
#include "platform/RunningApplication.h"
#include "platform/Workspace.h"

#include <QDateTime>
#include <QList>
#include <QMutex>

#include <optional>
#include <variant>

namespace cv {

// Reads another application's menu bar into a flat list of its leaf items, in menu order, and keeps the last
// list for two seconds. Safe to call from several threads at once: the walks run in parallel, the cache is
// guarded. Blocks on the application read: never on the main thread.
class AccessibilityService {
public:
    struct CachedMenuItems {
        QList<MenuItem> items;
        QDateTime timestamp;
        pid_t pid = 0;
        MenuReadStatus status = MenuReadStatus::Complete;
        int unfilledMenus = 0;
        MenuFilling filling = MenuFilling::Whole;
    };

    struct Options {
        int leadingEntriesToSkip = platform::leadingMenuBarEntriesToSkip;
        ShortcutStyle shortcutStyle = platform::shortcutStyle;
    };

    static constexpr double cacheTTL = 2.0;  // seconds

    AccessibilityService(Accessibility& accessibility, Workspace& workspace, const Clock& clock)
        : AccessibilityService(accessibility, workspace, clock, Options{}) {}
    AccessibilityService(Accessibility& accessibility, Workspace& workspace, const Clock& clock,
                         Options options);

    // The menu items of `app`, or of the frontmost application when none; empty when nothing can be read.
    QList<MenuItem> getMenuItems(const std::optional<RunningApplication>& app);
    // The same read, with how it ended.
    MenuRead readMenuItems(const std::optional<RunningApplication>& app);

    Accessibility& accessibility() const { return accessibility_; }

private:
    // The application's menus, from the backend's whole-tree read where it has one, else by the attribute
    // walk; the error of a read that found no menu bar.
    std::variant<MenuTree, AXError> readMenuTree(const ElementRef& application);

    Accessibility& accessibility_;
    Workspace& workspace_;
    const Clock& clock_;
    const Options options_;

    QMutex cacheMutex_;
    std::optional<CachedMenuItems> cache_;
};

}  // namespace cv

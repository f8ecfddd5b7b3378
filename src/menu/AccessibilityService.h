#pragma once

#include "menu/MenuItem.h"
#include "menu/MenuRead.h"
#include "menu/MenuTreeItems.h"
#include "menu/ShortcutText.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/MenuSource.h"
#include "platform/PlatformTraits.h"
#include "platform/RunningApplication.h"
#include "platform/Workspace.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>

#include <optional>
#include <variant>

namespace cv {

using MenuTreeItemsOrStatus = std::variant<MenuTreeItems, MenuReadStatus>;

// Reads another application's menus into a flat list of its leaf items, in menu order, and keeps the last
// list for two seconds. The menus come from one source per application: the accessibility interface's menu
// bar or one of the other sources given, whichever lists the most items, then the most shortcuts (the earlier
// on a tie: those before the accessibility interface, it, those after), never a mixture. The source chosen is
// remembered for the application's process and read alone until it gives nothing. Safe to call from several
// threads at once: the walks run in parallel, the cache is guarded. Blocks on the application read: never on
// the main thread.
class AccessibilityService {
public:
    struct CachedMenuItems {
        QList<MenuItem> items;
        QDateTime timestamp;
        pid_t pid = 0;
        MenuReadStatus status = MenuReadStatus::Complete;
        int unfilledMenus = 0;
        MenuFilling filling = MenuFilling::Whole;
        QString source;
    };

    // The sources besides the accessibility interface, in the order of preference around it. Not owned:
    // they outlive the service.
    struct Sources {
        QList<MenuSource*> before;
        QList<MenuSource*> after;
    };
    // The name MenuRead::source gives the accessibility interface's menu bar.
    static constexpr const char* accessibilitySourceName = "accessibility";

    struct Options {
        int leadingEntriesToSkip = platform::leadingMenuBarEntriesToSkip;
        ShortcutStyle shortcutStyle = platform::shortcutStyle;
    };

    static constexpr double cacheTTL = 2.0;  // seconds

    AccessibilityService(Accessibility& accessibility, Workspace& workspace, const Clock& clock)
        : AccessibilityService(accessibility, workspace, clock, Options{}) {}
    AccessibilityService(Accessibility& accessibility, Workspace& workspace, const Clock& clock,
                         Options options, Sources sources = {});

    // The menu items of `app`, or of the frontmost application when none; empty when nothing can be read.
    QList<MenuItem> getMenuItems(const std::optional<RunningApplication>& app);
    // The same read, with how it ended.
    MenuRead readMenuItems(const std::optional<RunningApplication>& app);

    Accessibility& accessibility() const { return accessibility_; }
    // Whether menus may come from elsewhere than the accessibility interface: an application it does not
    // know, or a desktop without it, may still have menus to read.
    bool hasOtherSources() const { return !sources_.before.isEmpty() || !sources_.after.isEmpty(); }

private:
    // One source's read of the application: its items, or how it ended without any.
    struct SourceRead {
        QString source;
        MenuTreeItemsOrStatus read;
    };
    // The application's menus, from the backend's whole-tree read where it has one, else by the attribute
    // walk; the error of a read that found no menu bar.
    std::variant<MenuTree, AXError> readMenuTree(const ElementRef& application);
    // The accessibility interface's read of the application.
    MenuTreeItemsOrStatus readAccessibility(const RunningApplication& app);
    MenuTreeItemsOrStatus readSource(MenuSource& source, const RunningApplication& app);
    // Every source's read, the other sources' in parallel with the accessibility interface's; only the
    // one named when `only` is given.
    QList<SourceRead> readSources(const RunningApplication& app, const QString& only);

    Accessibility& accessibility_;
    Workspace& workspace_;
    const Clock& clock_;
    const Options options_;
    const Sources sources_;

    QMutex cacheMutex_;
    std::optional<CachedMenuItems> cache_;
    QHash<pid_t, QString> chosenSource_;  // by process: the source that gave its menus last
};

}  // namespace cv

#pragma once

#include "menu/MenuItem.h"
#include "menu/MenuRead.h"
#include "menu/ShortcutText.h"
#include "platform/MenuTree.h"
#include "platform/RunningApplication.h"

#include <QList>

namespace cv {

// The rules that turn an application's menus, whichever source read them, into its runnable items: in menu
// order, the leaves with a title (separators, untitled and hidden nodes skipped), their path of titles from
// the menu-bar entry down, disabled below a menu the user cannot open, and how the read ended.
struct MenuTreeItems {
    struct Options {
        int leadingEntriesToSkip =
            platform::leadingMenuBarEntriesToSkip;  // entries of the system, not the app
        ShortcutStyle shortcutStyle = platform::shortcutStyle;
    };

    // A tree deeper than this (counted in nodes, groups included) is not followed further: no real menu
    // comes near it, and a hostile or broken application must not exhaust the stack.
    static constexpr int maximumDepth = 64;

    QList<MenuItem> items;
    MenuReadStatus status = MenuReadStatus::Complete;  // Complete, Partial, NotAnswering or MenusNotFilled
    int unfilledMenus = 0;                             // see MenuRead
    MenuFilling filling = MenuFilling::Whole;

    static MenuTreeItems of(const MenuTree& tree, const RunningApplication& app, const Options& options);
};

}  // namespace cv

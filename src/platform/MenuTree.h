#pragma once

#include "platform/AccessibleElement.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace cv {

// How an application fills its menus. Where it fills them only as they open, a menu found empty may hold
// items the user would see.
enum class MenuFilling : qint64 {
    Whole = 0,          // every menu is there before it is opened: an empty one is empty
    OnOpening = 1,      // submenus are filled as they open
    OnOpeningKept = 2,  // the same, and a menu opened once stays filled for later reads
};

// A menu shortcut as the application states it: a character, or a virtual key where it names none, with
// the modifier bits of MenuItemCmdModifiers (1 Shift, 2 Option, 4 Control, 8 no Command).
struct MenuShortcutKey {
    QString character;
    std::optional<int> virtualKey;
    qint64 modifiers = 0;

    bool operator==(const MenuShortcutKey&) const = default;
};

// One node of an application's menus, as a menu source reads them.
struct MenuNode {
    enum class Kind {
        Menu,       // a titled holder: its children form a submenu under its title
        Group,      // a container without a place in the path (a section, a toolkit's popup): its children
                    // count as its parent's; its title only tells an unfilled submenu from a section
        Item,       // a command
        CheckItem,  // a command that toggles or picks a state
        Separator,
    };
    // What is known of a node's children.
    enum class Contents {
        Known,        // `children` is all there is
        Unanswered,   // the application did not say in time: not known whether an item holds a submenu
        NotFollowed,  // deeper than a read follows: not empty, not listed
    };

    Kind kind = Kind::Item;
    QString title;
    bool enabled = true;  // whether the user can use it (an item), or open it (a menu)
    bool visible = true;
    std::optional<MenuShortcutKey> shortcut = {};
    QList<MenuNode> children = {};
    Contents contents = Contents::Known;
    ElementRef handle = {};  // what a press of the item is given
};

// An application's menus as one source reads them: the entries of its menu bar (or of the menus that stand
// for one), in order.
struct MenuTree {
    QList<MenuNode> entries;
    MenuFilling filling = MenuFilling::Whole;
    bool incomplete = false;  // some part did not answer in time: what is missing is not known
};

}  // namespace cv

#pragma once

#include "menu/MenuItem.h"
#include "platform/RunningApplication.h"

#include <QList>
#include <QString>

#include <optional>

namespace cv {

// How a menu read ended. Only Complete and Partial come with items; every other outcome has none.
enum class MenuReadStatus {
    Complete,        // the whole menu bar was read (it may hold no items)
    Partial,         // some menus did not answer in time: items are missing
    NoApplication,   // no application to read: none in front, or the one named is gone
    Unavailable,     // the accessibility interface cannot be used
    NotRegistered,   // the application is not on the accessibility interface
    NotAnswering,    // the application did not answer (stopped, or busy in a modal dialog)
    NoMenuBar,       // the application shows no menu bar
    MenusNotFilled,  // its menus stay empty until the user opens them
};

// One read of an application's menus: the items, how the read ended, and what was read.
struct MenuRead {
    QList<MenuItem> items;
    MenuReadStatus status = MenuReadStatus::Complete;
    std::optional<RunningApplication> application;  // none when there was no application to read
    // Menus found empty in an application that fills its menus only as they open: their items are missing
    // from a Complete read.
    int unfilledMenus = 0;
    MenuFilling filling = MenuFilling::Whole;
    QString source = {};  // which source the items came from (see AccessibilityService); empty when none
};

// The application as messages name it: "NAME (pid N)".
QString describeApplication(const RunningApplication& app);

// What the user is told about a read that did not give the whole menu: "galculator (pid 42) is not
// answering". Empty for a complete read that missed nothing.
QString describeMenuRead(const MenuRead& read);
// The same in a few words for beside the application's name ("incomplete", "3 menus not filled"); empty
// when nothing is missing.
QString shortMenuReadNote(const MenuRead& read);

}  // namespace cv

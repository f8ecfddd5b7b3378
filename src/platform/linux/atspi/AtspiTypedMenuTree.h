#pragma once

#include "platform/MenuTree.h"
#include "platform/linux/atspi/AtspiMenuTree.h"

namespace cv::atspi {

// A menu bar read in one go, as the core's typed tree. POPUP_MENU and MENU with an empty name are groups; a
// MENU with a name holds a submenu (a group when it is empty: a submenu not filled); MENU_ITEM,
// CHECK_MENU_ITEM, RADIO_MENU_ITEM and CHECK_BOX are items, holding a submenu when they have children;
// SEPARATOR separates; other roles are left out. What the read did not get (a role, a name, the states, the
// children) makes the tree incomplete, as an unanswered call would. Handles are elements of their own, read
// live when pressed.
cv::MenuTree typedMenuTree(const MenuTree& tree);

// How the toolkit fills its menus.
MenuFilling menuFilling(Toolkit toolkit);

}  // namespace cv::atspi

#pragma once

#include "platform/MenuTree.h"

#include <QDBusArgument>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace cv::dbusmenu {

// What com.canonical.dbusmenu answers, and how it becomes the core's typed tree. No calls here.

inline const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

// The item properties a read asks for (exporters may send more, or every one they have).
QStringList readProperties();

// One node of a GetLayout answer, (ia{sv}av): the item's id, its properties, its children in order.
struct LayoutNode {
    int id = 0;
    QVariantMap properties;
    QList<LayoutNode> children;
    // Children left out: deeper than a read follows, or past the number of nodes a read takes. Not empty.
    bool childrenCut = false;
};

// How much of an answer a read takes: an application that sends a deeper or larger tree gets the part within
// these, marked cut. `nodesLeft` is shared by the reads of one menu read and counts down.
struct LayoutBudget {
    int maximumDepth = 32;
    int nodesLeft = 20000;
};

// Reads a GetLayout layout, or a node of one; none when the argument has another shape. A child of another
// shape is left out (the node is marked cut).
std::optional<LayoutNode> readLayout(const QDBusArgument& argument, LayoutBudget& budget);
// The same from a reply's argument as QtDBus hands it over (a QDBusArgument inside the variant).
std::optional<LayoutNode> readLayout(const QVariant& argument, LayoutBudget& budget);

// The properties of each id of a GetGroupProperties answer, a(ia{sv}); none when it has another shape.
std::optional<QList<std::pair<int, QVariantMap>>> readGroupProperties(const QVariant& argument);

// A label as the user sees it: "_File" → "File", "Save __As" → "Save _As" (the underscore before the
// mnemonic letter dropped, a doubled one kept once).
QString labelText(const QString& label);

// The "shortcut" property, aas: the first chord of key names (modifiers "Control", "Shift", "Alt", "Super",
// then the key, as Qt or GTK names it) in the accessibility reader's form: the same item gives the same
// shortcut from either. None when it names no key this program can show.
std::optional<MenuShortcutKey> shortcutOf(const QVariant& value);

// Property reads with the protocol's defaults.
bool isSeparator(const QVariantMap& properties);
bool isEnabled(const QVariantMap& properties);  // "enabled", true when absent
bool isVisible(const QVariantMap& properties);  // "visible", true when absent
bool holdsSubmenu(const LayoutNode& node);      // "children-display" is "submenu", or it has children
QString labelOf(const QVariantMap& properties);

// The ids of the submenus in `root` that the user can open (visible and enabled, below menus that are), in
// menu order, the root's own id left out; at most `limit`.
QList<int> openableSubmenus(const LayoutNode& root, int limit);
// How many of them hold nothing the user would see (no visible item or menu with a label).
int emptySubmenus(const LayoutNode& root, int limit);

// The root's children as menu-bar entries: separators, menus (a submenu holder, empty or not), items and
// check items (a "toggle-type" of "checkmark" or "radio"); the title is the label as shown. `handleOf` gives
// each node's handle from its node and its title.
using HandleMaker = std::function<ElementRef(const LayoutNode& node, const QString& title)>;
QList<MenuNode> menuEntries(const LayoutNode& root, const HandleMaker& handleOf);

}  // namespace cv::dbusmenu

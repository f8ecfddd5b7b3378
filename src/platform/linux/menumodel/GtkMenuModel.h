#pragma once

#include "platform/AccessibleElement.h"
#include "platform/MenuTree.h"

#include <QDBusMessage>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace cv::gtkmenu {

// The org.gtk.Menus protocol (GLib's gmenuexporter): a model is a set of menus numbered (group, menu);
// subscribing to a group (Start) answers every menu of it, each a list of items, an item a dictionary of
// attributes ("label", "action", "target", "accel", "hidden-when", ...) and links (":submenu",
// ":section") to other menus, whose groups may not be subscribed yet. The root is (0, 0).
struct MenuId {
    quint32 group = 0;
    quint32 menu = 0;
    bool operator==(const MenuId&) const = default;
};
inline size_t qHash(const MenuId& id, size_t seed = 0) {
    return ::qHash((quint64(id.group) << 32) | id.menu, seed);
}

struct ModelItem {
    QVariantMap attributes;  // values unwrapped from their variants; "target" kept as it came
    std::optional<MenuId> submenu;
    std::optional<MenuId> section;
};

// The menus read so far of one model.
using ModelMenus = QHash<MenuId, QList<ModelItem>>;

// Start's answer, a(uuaa{sv}), added to `menus`; false when the answer has another shape. At most
// `itemBudget` items are taken (it is lowered by those taken); past it the rest are dropped and
// `truncated` is set.
bool addStartReply(const QDBusMessage& reply, ModelMenus& menus, qsizetype& itemBudget, bool& truncated);

// The groups that links of `menus` name and that are neither in `subscribed` nor yet listed.
QList<quint32> unreadGroups(const ModelMenus& menus, const QList<quint32>& subscribed);

// An action as org.gtk.Actions describes it, (bgav): enabled, its parameter type, a state when it has one.
struct ActionDescription {
    bool enabled = false;
    QString parameterType;  // a D-Bus signature; empty when it takes none
    bool stateful = false;
    QVariant state;
};
using ActionDescriptions = QHash<QString, ActionDescription>;  // by name, without prefix

// DescribeAll's answer, a{s(bgav)}; none when it has another shape. At most `limit` actions are taken.
std::optional<ActionDescriptions> parseDescribeAll(const QDBusMessage& reply, qsizetype limit);
// Describe's answer, (bgav); none when it has another shape.
std::optional<ActionDescription> parseDescribe(const QDBusMessage& reply);

// A label without its mnemonic marks: "_File" → "File", "Snake__Case" → "Snake_Case".
QString withoutMnemonics(const QString& label);

// The D-Bus signature of a value as QtDBus would send it; empty when it cannot say.
QString signatureOf(const QVariant& value);

// The actions an item may name, by prefix ("app", "win"); an action of another prefix is not exported where
// this program can reach it.
struct ActionGroups {
    QHash<QString, ActionDescriptions> byPrefix;
};

// Makes the handle of a runnable item: the action's prefix, its name, the item's target (invalid when none)
// and the "submenu-action"s of the menus it is in, outermost first, full names ("win.menu-3"): an
// application that keeps the states of a menu's items up to date only while the menu is open (LibreOffice)
// refreshes them when such an action's state is set to true, as GTK does when it opens the menu.
using HandleFactory = std::function<ElementRef(const QString& prefix, const QString& action,
                                               const QVariant& target, const QStringList& openers)>;

struct TreeLimits {
    int maximumDepth = 32;           // nested menus and sections, counted together
    qsizetype maximumNodes = 20000;  // nodes built in all: shared menus are built once per link
};

// The menus under `root` as the typed tree's nodes, the way GTK shows them:
//  - ":submenu" makes a Menu, ":section" a Group (untitled);
//  - an item runs an action of `actions`: an item without one, or whose action is missing there, or takes
//    another parameter than the item's target, is not runnable and is hidden; a disabled action makes a
//    disabled item; "hidden-when" hides it when its action is disabled ("action-disabled") or missing
//    ("action-missing"); an action with a state makes a CheckItem;
//  - "accel" gives the shortcut;
//  - a submenu or item equal to one listed before it in the same menu (LibreOffice exports its whole menu
//    bar twice in one model) is left out.
// Links to menus not in `menus` make Unanswered holders; deeper than the limits, NotFollowed ones (and
// `cut` is set).
QList<MenuNode> buildNodes(const ModelMenus& menus, MenuId root, const ActionGroups& actions,
                           const HandleFactory& handles, const TreeLimits& limits, bool& cut);

// The entries of a menu bar: the root's nodes with its sections opened (a section of a menu bar shows its
// items in line) and duplicates left out.
QList<MenuNode> menuBarEntries(QList<MenuNode> rootNodes);

}  // namespace cv::gtkmenu

#pragma once

#include "platform/Accessibility.h"
#include "platform/MenuTree.h"

#include <QSet>

namespace cv {

// The menu source over the attribute-by-attribute accessibility interface: reads a menu bar element's
// entries and everything below them into a MenuTree. "AXMenu" elements are groups; "AXMenuItem" elements
// are items, or menus when they hold children; elements of other roles are left out. An element met twice
// is read once. A menu's enabled state is taken as open unless it says otherwise; an item is enabled only
// when it says so. Blocks on the application: never on the main thread.
class AttributeMenuTree {
public:
    explicit AttributeMenuTree(Accessibility& accessibility) : accessibility_(accessibility) {}

    MenuTree read(const ElementRef& menuBar);

private:
    QList<MenuNode> nodesAmong(const QList<ElementRef>& elements, int depth);
    std::optional<MenuNode> nodeOf(const ElementRef& element, int depth);
    void readChildrenInto(MenuNode& node, const ElementRef& element, int depth);

    AttributeRead read(const ElementRef& element, AXAttribute attribute);
    bool firstVisit(const ElementRef& element);
    std::optional<QList<ElementRef>> answeredChildren(const ElementRef& element);
    QString readString(const ElementRef& element, AXAttribute attribute);
    std::optional<MenuShortcutKey> readShortcut(const ElementRef& element);
    static bool saysDisabled(const AttributeRead& enabledRead);

    Accessibility& accessibility_;
    QSet<QByteArray> visited_;
    bool incomplete_ = false;
};

}  // namespace cv

#include "menu/AttributeMenuTree.h"

#include "menu/MenuTreeItems.h"

#include <QSet>

namespace cv {

namespace {
const QString roleMenu = QStringLiteral("AXMenu");
const QString roleMenuItem = QStringLiteral("AXMenuItem");
}  // namespace

MenuTree AttributeMenuTree::read(const ElementRef& menuBar) {
    firstVisit(menuBar);
    MenuTree tree;
    const AttributeRead fillingRead = read(menuBar, AXAttribute::MenuFilling);
    tree.filling = fillingRead.as<qint64>() ? MenuFilling(*fillingRead.as<qint64>()) : MenuFilling::Whole;
    for (const ElementRef& element : answeredChildren(menuBar).value_or(QList<ElementRef>{})) {
        // Every entry keeps its place, so that entries can be skipped by position; one met before stays
        // untitled.
        MenuNode entry;
        entry.kind = MenuNode::Kind::Menu;
        entry.handle = element;
        const QString title = readString(element, AXAttribute::Title);
        if (!title.isEmpty() && firstVisit(element)) {
            entry.title = title;
            entry.enabled = !saysDisabled(read(element, AXAttribute::Enabled));
            entry.children = nodesAmong(answeredChildren(element).value_or(QList<ElementRef>{}), 1);
        }
        tree.entries.append(std::move(entry));
    }
    tree.incomplete = incomplete_;
    return tree;
}

QList<MenuNode> AttributeMenuTree::nodesAmong(const QList<ElementRef>& elements, int depth) {
    QList<MenuNode> nodes;
    for (const ElementRef& element : elements) {
        if (std::optional<MenuNode> node = nodeOf(element, depth)) {
            nodes.append(std::move(*node));
        }
    }
    return nodes;
}

std::optional<MenuNode> AttributeMenuTree::nodeOf(const ElementRef& element, int depth) {
    const AttributeRead roleRead = read(element, AXAttribute::Role);
    const QString* role = roleRead.as<QString>();
    if (!role || (*role != roleMenu && *role != roleMenuItem) || !firstVisit(element)) {
        return std::nullopt;
    }
    MenuNode node;
    node.handle = element;
    if (*role == roleMenu) {
        node.kind = MenuNode::Kind::Group;
        if (depth + 1 >= MenuTreeItems::maximumDepth) {
            node.contents = MenuNode::Contents::NotFollowed;
        } else {
            node.children = nodesAmong(answeredChildren(element).value_or(QList<ElementRef>{}), depth + 1);
        }
        node.title = readString(element, AXAttribute::Title);
        return node;
    }
    node.title = readString(element, AXAttribute::Title);
    if (node.title.isEmpty()) {
        node.kind = MenuNode::Kind::Separator;
        return node;
    }
    const AttributeRead enabledRead = read(element, AXAttribute::Enabled);
    node.shortcut = readShortcut(element);
    const std::optional<QList<ElementRef>> below = answeredChildren(element);
    if (!below) {
        node.contents = MenuNode::Contents::Unanswered;
    } else if (!below->isEmpty()) {
        node.kind = MenuNode::Kind::Menu;
        node.enabled = !saysDisabled(enabledRead);
        if (depth + 1 >= MenuTreeItems::maximumDepth) {
            node.contents = MenuNode::Contents::NotFollowed;
        } else {
            node.children = nodesAmong(*below, depth + 1);
        }
        return node;
    }
    node.enabled = enabledRead.as<bool>() && *enabledRead.as<bool>();
    return node;
}

AttributeRead AttributeMenuTree::read(const ElementRef& element, AXAttribute attribute) {
    AttributeRead result = accessibility_.copyAttributeValue(element, attribute);
    if (result.result == AXError::CannotComplete) {
        incomplete_ = true;
    }
    return result;
}

bool AttributeMenuTree::firstVisit(const ElementRef& element) {
    const QByteArray identity = element->identity();
    if (visited_.contains(identity)) {
        return false;
    }
    visited_.insert(identity);
    return true;
}

// The children; none when the application did not answer in time (a missing or unreadable list is empty).
std::optional<QList<ElementRef>> AttributeMenuTree::answeredChildren(const ElementRef& element) {
    const AttributeRead result = read(element, AXAttribute::Children);
    if (result.result == AXError::CannotComplete) {
        return std::nullopt;
    }
    const QList<ElementRef>* children = result.as<QList<ElementRef>>();
    if (!children) {
        return QList<ElementRef>{};
    }
    QList<ElementRef> present;
    present.reserve(children->size());
    for (const ElementRef& child : *children) {
        if (child) {
            present.append(child);
        }
    }
    return present;
}

// Whether the element says it is disabled (a Boolean false): a menu whose state cannot be read is taken as
// the user sees most menus, open.
bool AttributeMenuTree::saysDisabled(const AttributeRead& enabledRead) {
    const bool* enabled = enabledRead.as<bool>();
    return enabled && !*enabled;
}

std::optional<MenuShortcutKey> AttributeMenuTree::readShortcut(const ElementRef& element) {
    const AttributeRead modifiersRead = read(element, AXAttribute::MenuItemCmdModifiers);
    const qint64 modifiers = modifiersRead.as<qint64>() ? *modifiersRead.as<qint64>() : 0;
    const QString character = readString(element, AXAttribute::MenuItemCmdChar);
    if (!character.isEmpty()) {
        return MenuShortcutKey{character, std::nullopt, modifiers};
    }
    const AttributeRead keyRead = read(element, AXAttribute::MenuItemCmdVirtualKey);
    if (const qint64* key = keyRead.as<qint64>()) {
        return MenuShortcutKey{{}, int(*key), modifiers};
    }
    return std::nullopt;
}

QString AttributeMenuTree::readString(const ElementRef& element, AXAttribute attribute) {
    const AttributeRead result = read(element, attribute);
    const QString* text = result.as<QString>();
    return text ? *text : QString();
}

}  // namespace cv

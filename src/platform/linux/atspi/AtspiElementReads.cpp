#include "platform/linux/atspi/AtspiElementReads.h"

#include "platform/linux/atspi/AtspiCalls.h"
#include "platform/linux/atspi/AtspiElement.h"
#include "platform/linux/atspi/AtspiMenuTree.h"
#include "platform/linux/atspi/AtspiMessages.h"
#include "platform/linux/atspi/AtspiTypedMenuTree.h"
#include "platform/linux/atspi/KeyBinding.h"

namespace cv::atspi {

namespace {

AttributeRead shortcutAttribute(const std::optional<KeyBinding>& binding, AXAttribute attribute) {
    if (!binding) {
        return attributeFailure(AXError::NoValue);
    }
    switch (attribute) {
        case AXAttribute::MenuItemCmdModifiers:
            return attributeValue(binding->modifiers);
        case AXAttribute::MenuItemCmdChar:
            return binding->character.isEmpty() ? attributeFailure(AXError::NoValue)
                                                : attributeValue(binding->character);
        default:
            return binding->virtualKey ? attributeValue(qint64(*binding->virtualKey))
                                       : attributeFailure(AXError::NoValue);
    }
}

// Whether every menu that `element` is in is enabled (an unanswered question counts as enabled).
bool menusAboveEnabled(QDBusConnection& bus, const ObjectRef& element) {
    // Up to the menu bar: an item of a greyed submenu is sensitive itself, and toolkits run it when pressed.
    ObjectRef current = element;
    for (int level = 0; level < AtspiMenuTreeReader::maximumDepth; ++level) {
        const auto parent = replyValue<ObjectRef>(
            callNow(bus, propertyCall(current, accessibleInterface, QStringLiteral("Parent"))));
        if (!parent || parent->isNull()) {
            return true;
        }
        const auto role =
            replyValue<quint32>(callNow(bus, accessibleCall(*parent, QStringLiteral("GetRole"))));
        if (!role || (*role != Role::menu && *role != Role::menuItem)) {
            return true;  // a popup menu is no choice of the user's; the menu bar or a window ends the menus
        }
        const auto states =
            replyValue<QList<quint32>>(callNow(bus, accessibleCall(*parent, QStringLiteral("GetState"))));
        if (states && !isEnabledState(*states)) {
            return false;
        }
        current = *parent;
    }
    return true;
}

AttributeRead readLive(const AtspiElement& target, AXAttribute attribute) {
    std::optional<QDBusConnection> bus = readerConnection();
    if (!bus) {
        return attributeFailure(AXError::NotTrusted);
    }
    const auto read = [&](const QDBusMessage& call) { return callNow(*bus, call); };
    switch (attribute) {
        case AXAttribute::Enabled: {
            const QDBusMessage reply = read(accessibleCall(target.ref, QStringLiteral("GetState")));
            const auto states = replyValue<QList<quint32>>(reply);
            if (!states) {
                return attributeFailure(errorOf(reply));
            }
            return attributeValue(isEnabledState(*states) && menusAboveEnabled(*bus, target.ref));
        }
        case AXAttribute::Title: {
            const QDBusMessage reply =
                read(propertyCall(target.ref, accessibleInterface, QStringLiteral("Name")));
            const auto name = replyValue<QString>(reply);
            return name ? attributeValue(name->trimmed()) : attributeFailure(errorOf(reply));
        }
        case AXAttribute::Role: {
            const QDBusMessage roleReply = read(accessibleCall(target.ref, QStringLiteral("GetRole")));
            const auto role = replyValue<quint32>(roleReply);
            if (!role) {
                return attributeFailure(errorOf(roleReply));
            }
            const auto name = replyValue<QString>(
                read(propertyCall(target.ref, accessibleInterface, QStringLiteral("Name"))));
            return attributeValue(roleName(*role, name.value_or(QString()).trimmed()));
        }
        case AXAttribute::Children: {
            const QDBusMessage reply = read(accessibleCall(target.ref, QStringLiteral("GetChildren")));
            const auto refs = replyValue<QList<ObjectRef>>(reply);
            if (!refs) {
                return attributeFailure(errorOf(reply));
            }
            QList<ElementRef> children;
            for (const ObjectRef& ref : *refs) {
                if (!ref.isNull()) {
                    children.append(
                        std::make_shared<AtspiElement>(AtspiElement::Kind::Object, ref, target.toolkit));
                }
            }
            return attributeValue(children);
        }
        case AXAttribute::MenuItemCmdModifiers:
        case AXAttribute::MenuItemCmdChar:
        case AXAttribute::MenuItemCmdVirtualKey: {
            const auto binding = replyValue<QString>(
                read(CallPipeline::methodCall(target.ref.service, target.ref.path.path(), actionInterface,
                                              QStringLiteral("GetKeyBinding"), {0})));
            const auto title = readElementAttribute(target, AXAttribute::Title);
            return shortcutAttribute(parseKeyBinding(binding.value_or(QString()), target.toolkit,
                                                     title.as<QString>() ? *title.as<QString>() : QString()),
                                     attribute);
        }
        case AXAttribute::MenuFilling:
        case AXAttribute::MenuBar:
            return attributeFailure(AXError::AttributeUnsupported);
    }
    return attributeFailure();
}

AttributeRead readFromTree(const AtspiElement& target, AXAttribute attribute) {
    const std::shared_ptr<const MenuTree> tree = target.tree.lock();
    if (!tree) {
        return readLive(target, attribute);
    }
    const MenuNode& node = tree->nodes[size_t(target.index)];
    switch (attribute) {
        case AXAttribute::Children: {
            if (!node.childrenRead) {
                return attributeFailure(AXError::CannotComplete);
            }
            QList<ElementRef> children;
            for (int childIndex : node.children) {
                auto child = std::make_shared<AtspiElement>(
                    AtspiElement::Kind::Object, tree->nodes[size_t(childIndex)].ref, tree->toolkit);
                child->tree = tree;
                child->index = childIndex;
                children.append(child);
            }
            return attributeValue(children);
        }
        case AXAttribute::Role:
            return node.role ? attributeValue(roleName(*node.role, node.name.value_or(QString()),
                                                       node.isChildlessMenu()))
                             : attributeFailure(AXError::CannotComplete);
        case AXAttribute::Title:
            return node.name ? attributeValue(*node.name) : attributeFailure(AXError::CannotComplete);
        case AXAttribute::Enabled:
            return node.states ? attributeValue(isEnabledState(*node.states))
                               : attributeFailure(AXError::CannotComplete);
        case AXAttribute::MenuItemCmdModifiers:
        case AXAttribute::MenuItemCmdChar:
        case AXAttribute::MenuItemCmdVirtualKey:
            return shortcutAttribute(node.binding, attribute);
        case AXAttribute::MenuFilling:
            return target.index == 0 ? attributeValue(qint64(menuFilling(tree->toolkit)))
                                     : attributeFailure(AXError::AttributeUnsupported);
        case AXAttribute::MenuBar:
            return attributeFailure(AXError::AttributeUnsupported);
    }
    return attributeFailure();
}

}  // namespace

AttributeRead readElementAttribute(const AtspiElement& element, AXAttribute attribute) {
    return element.node() ? readFromTree(element, attribute) : readLive(element, attribute);
}

}  // namespace cv::atspi

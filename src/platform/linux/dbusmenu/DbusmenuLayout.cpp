#include "platform/linux/dbusmenu/DbusmenuLayout.h"

#include "platform/ModifierBits.h"
#include "platform/linux/system/MenuKeyNames.h"

#include <QDBusVariant>

namespace cv::dbusmenu {

namespace {

const QString layoutSignature = QStringLiteral("(ia{sv}av)");

QString stringProperty(const QVariantMap& properties, const QString& name) {
    const QVariant value = properties.value(name);
    return value.metaType() == QMetaType::fromType<QString>() ? value.toString() : QString();
}

bool boolProperty(const QVariantMap& properties, const QString& name, bool fallback) {
    const QVariant value = properties.value(name);
    return value.metaType() == QMetaType::fromType<bool>() ? value.toBool() : fallback;
}

// The chords of a shortcut property: aas as QtDBus hands it over, or a list built by hand.
QList<QStringList> chordsOf(const QVariant& value) {
    QList<QStringList> chords;
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        if (argument.currentSignature() == QLatin1String("aas")) {
            argument >> chords;
        }
    } else if (value.metaType() == QMetaType::fromType<QList<QStringList>>()) {
        chords = value.value<QList<QStringList>>();
    } else if (value.canConvert<QVariantList>()) {
        for (const QVariant& chord : value.toList()) {
            chords.append(chord.toStringList());
        }
    }
    return chords;
}

std::optional<LayoutNode> readNode(const QDBusArgument& argument, LayoutBudget& budget, int depth) {
    if (argument.currentSignature() != layoutSignature || budget.nodesLeft <= 0) {
        return std::nullopt;
    }
    --budget.nodesLeft;
    LayoutNode node;
    argument.beginStructure();
    argument >> node.id >> node.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        if (depth + 1 >= budget.maximumDepth || budget.nodesLeft <= 0) {
            node.childrenCut = true;
            break;  // the rest is not read: endArray skips it
        }
        QDBusVariant child;
        argument >> child;
        const QVariant inner = child.variant();
        std::optional<LayoutNode> read;
        if (inner.metaType() == QMetaType::fromType<QDBusArgument>()) {
            read = readNode(inner.value<QDBusArgument>(), budget, depth + 1);
        }
        if (read) {
            node.children.append(std::move(*read));
        } else {
            node.childrenCut = true;
        }
    }
    argument.endArray();
    argument.endStructure();
    return node;
}

void collectSubmenus(const LayoutNode& node, int limit, QList<const LayoutNode*>& found) {
    for (const LayoutNode& child : node.children) {
        if (found.size() >= limit) {
            return;
        }
        // A menu greyed out or hidden is not the user's to open: it is not shown to the application either.
        if (isSeparator(child.properties) || !isVisible(child.properties) || !isEnabled(child.properties) ||
            !holdsSubmenu(child)) {
            continue;
        }
        found.append(&child);
        collectSubmenus(child, limit, found);
    }
}

MenuNode typedNode(const LayoutNode& node, const HandleMaker& handleOf) {
    MenuNode typed;
    typed.visible = isVisible(node.properties);
    if (isSeparator(node.properties)) {
        typed.kind = MenuNode::Kind::Separator;
        return typed;
    }
    typed.title = labelText(labelOf(node.properties));
    typed.enabled = isEnabled(node.properties);
    typed.handle = handleOf ? handleOf(node, typed.title) : ElementRef{};
    if (holdsSubmenu(node)) {
        typed.kind = MenuNode::Kind::Menu;
        for (const LayoutNode& child : node.children) {
            typed.children.append(typedNode(child, handleOf));
        }
        if (node.childrenCut) {
            typed.contents = MenuNode::Contents::NotFollowed;
        }
        return typed;
    }
    const QString toggle = stringProperty(node.properties, QStringLiteral("toggle-type"));
    typed.kind = toggle == QLatin1String("checkmark") || toggle == QLatin1String("radio")
                     ? MenuNode::Kind::CheckItem
                     : MenuNode::Kind::Item;
    typed.shortcut = shortcutOf(node.properties.value(QStringLiteral("shortcut")));
    return typed;
}

}  // namespace

QStringList readProperties() {
    return {QStringLiteral("type"),    QStringLiteral("label"),       QStringLiteral("enabled"),
            QStringLiteral("visible"), QStringLiteral("toggle-type"), QStringLiteral("children-display"),
            QStringLiteral("shortcut")};
}

std::optional<LayoutNode> readLayout(const QDBusArgument& argument, LayoutBudget& budget) {
    return readNode(argument, budget, 0);
}

std::optional<LayoutNode> readLayout(const QVariant& argument, LayoutBudget& budget) {
    if (argument.metaType() != QMetaType::fromType<QDBusArgument>()) {
        return std::nullopt;
    }
    return readLayout(argument.value<QDBusArgument>(), budget);
}

std::optional<QList<std::pair<int, QVariantMap>>> readGroupProperties(const QVariant& argument) {
    if (argument.metaType() != QMetaType::fromType<QDBusArgument>()) {
        return std::nullopt;
    }
    const QDBusArgument group = argument.value<QDBusArgument>();
    if (group.currentSignature() != QLatin1String("a(ia{sv})")) {
        return std::nullopt;
    }
    QList<std::pair<int, QVariantMap>> items;
    group.beginArray();
    while (!group.atEnd()) {
        std::pair<int, QVariantMap> item;
        group.beginStructure();
        group >> item.first >> item.second;
        group.endStructure();
        items.append(std::move(item));
    }
    group.endArray();
    return items;
}

QString labelText(const QString& label) {
    QString text;
    text.reserve(label.size());
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label.at(i) == QLatin1Char('_') && i + 1 < label.size()) {
            ++i;  // "_x" shows "x", "__" shows "_"
        }
        text.append(label.at(i));
    }
    return text;
}

std::optional<MenuShortcutKey> shortcutOf(const QVariant& value) {
    if (!value.isValid()) {
        return std::nullopt;
    }
    const QList<QStringList> chords = chordsOf(value);
    // Only the first chord of a multi-key sequence ("Ctrl+K, Ctrl+C") fits a menu shortcut's shape.
    if (chords.isEmpty() || chords.first().isEmpty()) {
        return std::nullopt;
    }
    QStringList tokens = chords.first();
    const QString key = tokens.takeLast();
    qint64 modifiers = MenuModifier::noCommand;
    for (const QString& token : tokens) {
        if (token == QLatin1String("Control")) {
            modifiers &= ~MenuModifier::noCommand;
        } else if (token == QLatin1String("Shift")) {
            modifiers |= MenuModifier::shift;
        } else if (token == QLatin1String("Alt")) {
            modifiers |= MenuModifier::option;
        } else if (token == QLatin1String("Super")) {
            modifiers |= MenuModifier::control;
        } else if (token != QLatin1String("Num")) {  // Qt's keypad flag: the same key to the user
            return std::nullopt;
        }
    }
    // Qt names keys by its portable names ("Del", "PgUp", "S") and writes "plus" and "minus"; GTK by keysym
    // names ("Delete", "Page_Up", "s", "plus").
    const std::optional<MenuKey> named = menuKeyNamed(key, true);
    if (!named) {
        return std::nullopt;
    }
    return MenuShortcutKey{named->character, named->virtualKey, modifiers};
}

bool isSeparator(const QVariantMap& properties) {
    return stringProperty(properties, QStringLiteral("type")) == QLatin1String("separator");
}

bool isEnabled(const QVariantMap& properties) {
    return boolProperty(properties, QStringLiteral("enabled"), true);
}

bool isVisible(const QVariantMap& properties) {
    return boolProperty(properties, QStringLiteral("visible"), true);
}

bool holdsSubmenu(const LayoutNode& node) {
    return stringProperty(node.properties, QStringLiteral("children-display")) == QLatin1String("submenu") ||
           !node.children.isEmpty() || node.childrenCut;
}

QString labelOf(const QVariantMap& properties) {
    return stringProperty(properties, QStringLiteral("label"));
}

QList<int> openableSubmenus(const LayoutNode& root, int limit) {
    QList<const LayoutNode*> found;
    collectSubmenus(root, limit, found);
    QList<int> ids;
    ids.reserve(found.size());
    for (const LayoutNode* node : found) {
        ids.append(node->id);
    }
    return ids;
}

int emptySubmenus(const LayoutNode& root, int limit) {
    QList<const LayoutNode*> found;
    collectSubmenus(root, limit, found);
    int empty = 0;
    for (const LayoutNode* node : found) {
        if (node->childrenCut) {
            continue;
        }
        const bool shows = std::any_of(node->children.begin(), node->children.end(), [](const LayoutNode& c) {
            return !isSeparator(c.properties) && isVisible(c.properties) && !labelOf(c.properties).isEmpty();
        });
        if (!shows) {
            ++empty;
        }
    }
    return empty;
}

QList<MenuNode> menuEntries(const LayoutNode& root, const HandleMaker& handleOf) {
    QList<MenuNode> entries;
    for (const LayoutNode& child : root.children) {
        MenuNode entry = typedNode(child, handleOf);
        // A bar holds menus: an item on it opens nothing here, and is an entry without children.
        if (entry.kind == MenuNode::Kind::Item || entry.kind == MenuNode::Kind::CheckItem) {
            entry.kind = MenuNode::Kind::Menu;
            entry.shortcut.reset();
        }
        entries.append(std::move(entry));
    }
    return entries;
}

}  // namespace cv::dbusmenu

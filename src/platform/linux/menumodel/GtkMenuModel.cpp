#include "platform/linux/menumodel/GtkMenuModel.h"

#include "platform/linux/system/MenuKeyNames.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QSet>

namespace cv::gtkmenu {

namespace {

// Longer texts than any menu shows are cut: a hostile model must not make every later step costly.
constexpr qsizetype maximumTextLength = 1024;

const QString labelKey = QStringLiteral("label");
const QString actionKey = QStringLiteral("action");
const QString targetKey = QStringLiteral("target");
const QString accelKey = QStringLiteral("accel");
const QString hiddenWhenKey = QStringLiteral("hidden-when");
const QString submenuKey = QStringLiteral(":submenu");
const QString sectionKey = QStringLiteral(":section");
const QString submenuActionKey = QStringLiteral("submenu-action");

std::optional<MenuId> linkOf(const QVariant& value) {
    if (value.metaType() != QMetaType::fromType<QDBusArgument>()) {
        return std::nullopt;
    }
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("(uu)")) {
        return std::nullopt;
    }
    MenuId id;
    argument.beginStructure();
    argument >> id.group >> id.menu;
    argument.endStructure();
    return id;
}

QString textOf(const QVariant& value) {
    if (value.metaType() != QMetaType::fromType<QString>()) {
        return {};
    }
    return value.toString().left(maximumTextLength);
}

ActionDescription readDescription(const QDBusArgument& argument) {
    ActionDescription description;
    QString parameter;  // a signature, read as text: QDBusSignature warns of the empty one
    argument.beginStructure();
    argument >> description.enabled >> parameter;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant state;
        argument >> state;
        if (!description.stateful) {
            description.stateful = true;
            description.state = state.variant();
        }
    }
    argument.endArray();
    argument.endStructure();
    description.parameterType = parameter.left(maximumTextLength);
    return description;
}

// A 64-bit digest of a node and what it holds, to tell an item listed twice.
size_t combine(size_t seed, size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

class Builder {
public:
    Builder(const ModelMenus& menus, const ActionGroups& actions, const HandleFactory& handles,
            const TreeLimits& limits)
        : menus_(menus), actions_(actions), handles_(handles), limits_(limits) {}

    QList<MenuNode> run(MenuId root) {
        QList<MenuNode> nodes;
        if (!menus_.contains(root)) {
            return nodes;
        }
        QSet<size_t> seen;
        onPath_.insert(root);
        fill(root, 1, nodes, seen);
        return nodes;
    }

    bool cut() const { return cut_; }

private:
    struct Built {
        MenuNode node;
        size_t digest = 0;
    };

    // Appends the nodes of menu `id` to `out`; `seen` holds the digests listed before in the same menu (its
    // sections share it). Returns the digest of what was appended.
    size_t fill(MenuId id, int depth, QList<MenuNode>& out, QSet<size_t>& seen) {
        size_t digest = 0;
        for (const ModelItem& item : menus_.value(id)) {
            if (built_ >= limits_.maximumNodes) {
                cut_ = true;
                break;
            }
            ++built_;
            Built built = node(item, depth, seen);
            digest = combine(digest, built.digest);
            // A section is never a duplicate by itself: what it holds is checked item by item.
            if (built.node.kind != MenuNode::Kind::Group) {
                if (seen.contains(built.digest)) {
                    continue;
                }
                seen.insert(built.digest);
            }
            out.append(std::move(built.node));
        }
        return digest;
    }

    // The node of a link: its menu's nodes, or why there are none.
    void follow(MenuNode& node, MenuId target, int depth, QSet<size_t>& seen, size_t& digest) {
        if (!menus_.contains(target)) {
            node.contents = MenuNode::Contents::Unanswered;
            return;
        }
        if (depth >= limits_.maximumDepth || onPath_.contains(target)) {
            node.contents = MenuNode::Contents::NotFollowed;  // too deep, or a menu that holds itself
            cut_ = true;
            return;
        }
        onPath_.insert(target);
        digest = combine(digest, fill(target, depth + 1, node.children, seen));
        onPath_.remove(target);
    }

    Built node(const ModelItem& item, int depth, QSet<size_t>& levelSeen) {
        const QVariantMap& attributes = item.attributes;
        Built built;
        MenuNode& node = built.node;
        node.title = withoutMnemonics(textOf(attributes.value(labelKey)));
        size_t digest = qHash(node.title);
        if (item.submenu) {
            node.kind = MenuNode::Kind::Menu;
            digest = combine(digest, 1);
            QSet<size_t> seen;  // a submenu is a menu of its own
            const QString opener = textOf(attributes.value(submenuActionKey));
            if (!opener.isEmpty()) {
                openers_.append(opener);
            }
            follow(node, *item.submenu, depth, seen, digest);
            if (!opener.isEmpty()) {
                openers_.removeLast();
            }
            built.digest = digest;
            return built;
        }
        if (item.section) {
            node.kind = MenuNode::Kind::Group;
            node.title.clear();  // a section's label heads it; it is no submenu
            follow(node, *item.section, depth, levelSeen, digest);
            built.digest = combine(digest, 2);
            return built;
        }

        const QString action = textOf(attributes.value(actionKey));
        const QVariant target = attributes.value(targetKey);
        const qsizetype dot = action.indexOf(QLatin1Char('.'));
        const QString prefix = dot > 0 ? action.left(dot) : QString();
        const QString name = dot > 0 ? action.mid(dot + 1) : QString();
        const ActionDescriptions group = actions_.byPrefix.value(prefix);
        const auto found = name.isEmpty() ? group.constEnd() : group.constFind(name);
        // GTK runs an item only when the action's parameter is the item's target's type (none for none).
        const bool runnable =
            found != group.constEnd() &&
            (target.isValid() ? found->parameterType == signatureOf(target) : found->parameterType.isEmpty());
        const QString hiddenWhen = textOf(attributes.value(hiddenWhenKey));
        node.kind = runnable && found->stateful ? MenuNode::Kind::CheckItem : MenuNode::Kind::Item;
        node.enabled = runnable && found->enabled;
        // As GTK shows it: an item whose action is missing (or takes another target) greyed, unless it asks
        // to be hidden then; one hidden while its action is disabled, too.
        const bool missing = found == group.constEnd();
        node.visible = !(missing && (hiddenWhen == QLatin1String("action-missing") ||
                                     hiddenWhen == QLatin1String("action-disabled"))) &&
                       !(hiddenWhen == QLatin1String("action-disabled") && !node.enabled);
        if (const QString accel = textOf(attributes.value(accelKey)); !accel.isEmpty()) {
            if (const std::optional<MenuKeyStroke> stroke = parseGtkAccelerator(accel)) {
                node.shortcut =
                    MenuShortcutKey{stroke->key.character, stroke->key.virtualKey, stroke->modifiers};
            }
        }
        if (runnable) {
            node.handle = handles_(prefix, name, target, openers_);
        }
        digest = combine(digest, qHash(action));
        digest =
            combine(digest, qHash(target.isValid() ? target.toString() + signatureOf(target) : QString()));
        built.digest = combine(digest, 3);
        return built;
    }

    const ModelMenus& menus_;
    const ActionGroups& actions_;
    const HandleFactory& handles_;
    const TreeLimits limits_;
    QSet<MenuId> onPath_;
    QStringList openers_;  // the submenu-actions of the menus being built, outermost first
    qsizetype built_ = 0;
    bool cut_ = false;
};

void openGroups(const QList<MenuNode>& nodes, QList<MenuNode>& entries, int depth) {
    for (const MenuNode& node : nodes) {
        if (node.kind == MenuNode::Kind::Group && depth < 32) {
            openGroups(node.children, entries, depth + 1);
        } else {
            entries.append(node);
        }
    }
}

}  // namespace

bool addStartReply(const QDBusMessage& reply, ModelMenus& menus, qsizetype& itemBudget, bool& truncated) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("a(uuaa{sv})") ||
        reply.arguments().isEmpty()) {
        return false;
    }
    const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd() && !truncated) {
        MenuId id;
        QList<ModelItem> items;
        argument.beginStructure();
        argument >> id.group >> id.menu;
        argument.beginArray();
        while (!argument.atEnd()) {
            if (itemBudget <= 0) {
                truncated = true;
                break;
            }
            --itemBudget;
            QVariantMap attributes;
            argument >> attributes;
            ModelItem item;
            for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
                if (it.key() == submenuKey) {
                    item.submenu = linkOf(it.value());
                } else if (it.key() == sectionKey) {
                    item.section = linkOf(it.value());
                } else if (!it.key().startsWith(QLatin1Char(':'))) {
                    item.attributes.insert(it.key(), it.value());
                }
            }
            items.append(std::move(item));
        }
        argument.endArray();
        argument.endStructure();
        menus.insert(id, std::move(items));
    }
    argument.endArray();
    return true;
}

QList<quint32> unreadGroups(const ModelMenus& menus, const QList<quint32>& subscribed) {
    QList<quint32> wanted;
    for (const QList<ModelItem>& items : menus) {
        for (const ModelItem& item : items) {
            for (const std::optional<MenuId>& link : {item.submenu, item.section}) {
                if (link && !subscribed.contains(link->group) && !wanted.contains(link->group)) {
                    wanted.append(link->group);
                }
            }
        }
    }
    std::sort(wanted.begin(), wanted.end());
    return wanted;
}

std::optional<ActionDescriptions> parseDescribeAll(const QDBusMessage& reply, qsizetype limit) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("a{s(bgav)}") ||
        reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
    ActionDescriptions descriptions;
    argument.beginMap();
    while (!argument.atEnd() && descriptions.size() < limit) {
        QString name;
        argument.beginMapEntry();
        argument >> name;
        ActionDescription description = readDescription(argument);
        argument.endMapEntry();
        descriptions.insert(name.left(maximumTextLength), std::move(description));
    }
    argument.endMap();
    return descriptions;
}

std::optional<ActionDescription> parseDescribe(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("(bgav)") ||
        reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    return readDescription(reply.arguments().constFirst().value<QDBusArgument>());
}

QString withoutMnemonics(const QString& label) {
    QString plain;
    plain.reserve(label.size());
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label.at(i) == QLatin1Char('_')) {
            if (i + 1 < label.size() && label.at(i + 1) == QLatin1Char('_')) {
                plain.append(QLatin1Char('_'));  // "__" writes one underscore
                ++i;
            }
            continue;  // "_x" marks x as the mnemonic
        }
        plain.append(label.at(i));
    }
    return plain;
}

QString signatureOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        return value.value<QDBusArgument>().currentSignature();
    }
    if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        return QStringLiteral("v");
    }
    const char* signature = QDBusMetaType::typeToSignature(value.metaType());
    return signature ? QString::fromLatin1(signature) : QString();
}

QList<MenuNode> buildNodes(const ModelMenus& menus, MenuId root, const ActionGroups& actions,
                           const HandleFactory& handles, const TreeLimits& limits, bool& cut) {
    Builder builder(menus, actions, handles, limits);
    QList<MenuNode> nodes = builder.run(root);
    cut = cut || builder.cut();
    return nodes;
}

QList<MenuNode> menuBarEntries(QList<MenuNode> rootNodes) {
    QList<MenuNode> entries;
    openGroups(rootNodes, entries, 0);
    return entries;
}

}  // namespace cv::gtkmenu

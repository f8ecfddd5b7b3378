#include "menu/MenuTreeItems.h"

#include <QRandomGenerator>

namespace cv {

namespace {

// A random (version 4) identity from the process's seeded generator. QUuid::createUuid asks the system's
// generator, a hardware random-number instruction per word, which costs about a millisecond for a large
// menu in a virtual machine; an item's identity needs to be unique, not unguessable.
QUuid randomIdentity() {
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    const auto byte = [&words](int index) { return uchar(words[2 + index / 4] >> (8 * (index % 4))); };
    return QUuid(words[0], ushort(words[1]), ushort((words[1] >> 16 & 0x0fffu) | 0x4000u),
                 uchar((byte(0) & 0x3fu) | 0x80u), byte(1), byte(2), byte(3), byte(4), byte(5), byte(6),
                 byte(7));
}

class Flattening {
public:
    Flattening(const RunningApplication& app, const MenuTreeItems::Options& options)
        : options_(options)
        , appName_(app.localizedName.value_or(QStringLiteral("Unknown")))
        , appBundleID_(app.bundleIdentifier)
        , formerBundleIDs_(app.formerBundleIdentifiers) {}

    MenuTreeItems run(const MenuTree& tree) {
        int titledEntries = 0;
        int emptyEntries = 0;
        for (qsizetype i = 0; i < tree.entries.size(); ++i) {
            const MenuNode& entry = tree.entries[i];
            if (entry.title.isEmpty() || !entry.visible || i < options_.leadingEntriesToSkip) {
                continue;
            }
            ++titledEntries;
            if (collect(entry.children, {entry.title}, 1, entry.enabled) == 0) {
                ++emptyEntries;
                ++emptyMenus_;
            }
        }
        MenuTreeItems result;
        result.filling = tree.filling;
        result.unfilledMenus = tree.filling == MenuFilling::Whole ? 0 : emptyMenus_;
        if (tree.incomplete) {
            result.status = items_.isEmpty() ? MenuReadStatus::NotAnswering : MenuReadStatus::Partial;
        } else if (items_.isEmpty() && titledEntries > 0 && emptyEntries == titledEntries) {
            // Menus that the application fills only when the user opens them have no children until then.
            result.status = MenuReadStatus::MenusNotFilled;
        }
        result.items = std::move(items_);
        return result;
    }

private:
    // Appends the items among `nodes`; returns how many titled menus and items were found there (listed or
    // not). Below a menu the user cannot open (`holderEnabled` false) every item is disabled, whatever it
    // says of itself.
    int collect(const QList<MenuNode>& nodes, const QStringList& path, int depth, bool holderEnabled) {
        if (depth >= MenuTreeItems::maximumDepth) {
            return 1;  // not followed, but not empty
        }
        int found = 0;
        for (const MenuNode& node : nodes) {
            if (!node.visible) {
                continue;
            }
            switch (node.kind) {
                case MenuNode::Kind::Separator:
                    break;
                case MenuNode::Kind::Group: {
                    const int inside = collectChildren(node, path, depth + 1, holderEnabled);
                    // A named group that holds nothing yet, next to items: a submenu not filled.
                    if (inside == 0 && !node.title.isEmpty()) {
                        ++emptyMenus_;
                    }
                    found += inside;
                    break;
                }
                case MenuNode::Kind::Menu:
                    if (node.title.isEmpty()) {
                        break;
                    }
                    ++found;
                    if (collectChildren(node, path + QStringList{node.title}, depth + 1,
                                        holderEnabled && node.enabled) == 0) {
                        ++emptyMenus_;
                    }
                    break;
                case MenuNode::Kind::Item:
                case MenuNode::Kind::CheckItem:
                    if (node.title.isEmpty()) {
                        break;
                    }
                    ++found;
                    // An item that may hold a submenu nobody read is not listed: it may run nothing.
                    if (node.contents == MenuNode::Contents::Known) {
                        items_.append(MenuItem{randomIdentity(), node.title, path + QStringList{node.title},
                                               shortcutOf(node), holderEnabled && node.enabled, appName_,
                                               appBundleID_, node.handle, formerBundleIDs_});
                    }
                    break;
            }
        }
        return found;
    }

    int collectChildren(const MenuNode& node, const QStringList& path, int depth, bool holderEnabled) {
        if (node.contents == MenuNode::Contents::NotFollowed) {
            return 1;
        }
        return collect(node.children, path, depth, holderEnabled);
    }

    std::optional<QString> shortcutOf(const MenuNode& node) const {
        if (!node.shortcut) {
            return std::nullopt;
        }
        if (!node.shortcut->character.isEmpty()) {
            return shortcutText(node.shortcut->character, node.shortcut->modifiers, options_.shortcutStyle);
        }
        if (node.shortcut->virtualKey) {
            return shortcutText(*node.shortcut->virtualKey, node.shortcut->modifiers, options_.shortcutStyle);
        }
        return std::nullopt;
    }

    const MenuTreeItems::Options& options_;
    const QString appName_;
    const std::optional<QString> appBundleID_;
    const QStringList formerBundleIDs_;
    QList<MenuItem> items_;
    int emptyMenus_ = 0;
};

}  // namespace

MenuTreeItems MenuTreeItems::of(const MenuTree& tree, const RunningApplication& app, const Options& options) {
    return Flattening(app, options).run(tree);
}

}  // namespace cv

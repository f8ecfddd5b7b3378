#include "platform/linux/atspi/AtspiTypedMenuTree.h"

#include "platform/linux/atspi/AtspiElement.h"

#include <vector>

namespace cv::atspi {

// GTK builds every menu before it opens; Qt applications (KDE's above all) fill some as they open and keep
// them; others on the bridge (Gecko, Java) fill them as they open, and what they keep was not found reliable.
MenuFilling menuFilling(Toolkit toolkit) {
    switch (toolkit) {
        case Toolkit::Gtk:
            return MenuFilling::Whole;
        case Toolkit::Qt:
            return MenuFilling::OnOpeningKept;
        default:
            return MenuFilling::OnOpening;
    }
}

namespace {

class Conversion {
public:
    explicit Conversion(const MenuTree& tree) : tree_(tree), visited_(tree.nodes.size(), false) {}

    cv::MenuTree run() {
        cv::MenuTree typed;
        typed.filling = menuFilling(tree_.toolkit);
        const MenuNode& bar = tree_.nodes.front();
        visited_[0] = true;
        if (!bar.childrenRead) {
            incomplete_ = true;
        }
        for (int index : bar.children) {
            const MenuNode& node = tree_.nodes[size_t(index)];
            cv::MenuNode entry;
            entry.kind = cv::MenuNode::Kind::Menu;
            entry.handle = handleOf(node);
            const QString title = titleOf(node);
            if (!title.isEmpty() && firstVisit(index)) {
                entry.title = title;
                entry.enabled = !statesSayDisabled(node);
                entry.children = nodesAmong(node, 1);
            }
            typed.entries.append(std::move(entry));
        }
        typed.incomplete = incomplete_;
        return typed;
    }

private:
    QList<cv::MenuNode> nodesAmong(const MenuNode& parent, int depth) {
        if (!parent.childrenRead) {
            incomplete_ = true;
        }
        QList<cv::MenuNode> nodes;
        for (int index : parent.children) {
            if (std::optional<cv::MenuNode> node = nodeOf(index, depth)) {
                nodes.append(std::move(*node));
            }
        }
        return nodes;
    }

    std::optional<cv::MenuNode> nodeOf(int index, int depth) {
        const MenuNode& node = tree_.nodes[size_t(index)];
        if (!node.role) {
            incomplete_ = true;
            return std::nullopt;
        }
        const quint32 role = *node.role;
        // In a popover, sections are fillers and panels and the items buttons.
        const bool popover = tree_.popovers;
        const bool group =
            role == Role::popupMenu ||
            (role == Role::menu && (node.name.value_or(QString()).isEmpty() || node.isChildlessMenu())) ||
            (popover && (role == Role::filler || role == Role::panel));
        const bool item = role == Role::menu || role == Role::menuItem || role == Role::checkMenuItem ||
                          role == Role::radioMenuItem || role == Role::checkBox ||
                          (popover && (role == Role::pushButton || role == Role::radioButton));
        if ((!group && !item && role != Role::separator) || !firstVisit(index)) {
            return std::nullopt;
        }
        cv::MenuNode typed;
        typed.handle = handleOf(node);
        if (role == Role::separator) {
            typed.kind = cv::MenuNode::Kind::Separator;
            return typed;
        }
        if (group) {
            typed.kind = cv::MenuNode::Kind::Group;
            followChildren(typed, node, depth);
            typed.title =
                node.name.value_or(QString());  // only tells an unfilled submenu: no call of its own
            return typed;
        }
        typed.title = titleOf(node);
        if (typed.title.isEmpty()) {
            typed.kind = cv::MenuNode::Kind::Separator;
            return typed;
        }
        if (!node.states) {
            incomplete_ = true;
        }
        if (node.binding) {
            typed.shortcut =
                MenuShortcutKey{node.binding->character, node.binding->virtualKey, node.binding->modifiers};
        }
        if (!node.childrenRead) {
            incomplete_ = true;
            typed.kind = cv::MenuNode::Kind::Item;
            typed.contents = cv::MenuNode::Contents::Unanswered;
            typed.enabled = node.states && isEnabledState(*node.states);
        } else if (!node.children.empty()) {
            typed.kind = cv::MenuNode::Kind::Menu;
            typed.enabled = !statesSayDisabled(node);
            followChildren(typed, node, depth);
        } else {
            typed.kind = role == Role::checkMenuItem || role == Role::radioMenuItem ||
                                 role == Role::checkBox || role == Role::radioButton
                             ? cv::MenuNode::Kind::CheckItem
                             : cv::MenuNode::Kind::Item;
            typed.enabled = node.states && isEnabledState(*node.states);
        }
        return typed;
    }

    void followChildren(cv::MenuNode& typed, const MenuNode& node, int depth) {
        if (depth + 1 >= AtspiMenuTreeReader::maximumDepth) {
            typed.contents = cv::MenuNode::Contents::NotFollowed;
        } else {
            typed.children = nodesAmong(node, depth + 1);
        }
    }

    QString titleOf(const MenuNode& node) {
        if (!node.name) {
            incomplete_ = true;
        }
        return node.name.value_or(QString());
    }

    bool statesSayDisabled(const MenuNode& node) {
        if (!node.states) {
            incomplete_ = true;
            return false;
        }
        return !isEnabledState(*node.states);
    }

    // A node is met once: the read links an object met again to its first node (which refuses cycles).
    bool firstVisit(int index) {
        if (visited_[size_t(index)]) {
            return false;
        }
        visited_[size_t(index)] = true;
        return true;
    }

    ElementRef handleOf(const MenuNode& node) const {
        return std::make_shared<AtspiElement>(AtspiElement::Kind::Object, node.ref, tree_.toolkit);
    }

    const MenuTree& tree_;
    std::vector<bool> visited_;  // by node index
    bool incomplete_ = false;
};

}  // namespace

cv::MenuTree typedMenuTree(const MenuTree& tree) {
    return Conversion(tree).run();
}

}  // namespace cv::atspi

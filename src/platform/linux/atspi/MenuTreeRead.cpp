#include "platform/linux/atspi/MenuTreeRead.h"

#include "platform/linux/atspi/AtspiMessages.h"

namespace cv::atspi {

namespace {

// Whether the toolkit hides an object from its user. GTK keeps VISIBLE up to date for closed menus. Qt marks
// nothing visible until a menu opens, but gives a hidden action (and a menu it hides) no size on screen, in
// menus never opened too. An object whose states or size are unknown is kept.
bool hiddenByToolkit(Toolkit toolkit, const MenuNode& node) {
    switch (toolkit) {
        case Toolkit::Gtk:
            return node.states && !hasState(*node.states, State::visible);
        case Toolkit::Qt:
            // Only items: a closed menu's popup has no size either.
            return node.hasArea == false && node.role &&
                   (*node.role == Role::menuItem || *node.role == Role::checkMenuItem ||
                    *node.role == Role::radioMenuItem || *node.role == Role::menu);
        default:
            return false;
    }
}

// Screen coordinates: Qt 6.4 answers window coordinates with its window's position folded into the size.
constexpr quint32 screenCoordinates = 0;

}  // namespace

AtspiMenuTreeReader::MenuTreeRead::MenuTreeRead(AtspiMenuTreeReader& reader, Toolkit toolkit,
                                                QDeadlineTimer deadline)
    : reader_(reader)
    , deadline_(deadline)
    , tree_(std::make_shared<MenuTree>())
    , pipeline_(reader.connection_, reader.limits_) {
    tree_->toolkit = toolkit;
}

std::shared_ptr<MenuTree> AtspiMenuTreeReader::MenuTreeRead::run(const ObjectRef& application) {
    const std::optional<ObjectRef> menuBar = findMenuBar(application);
    if (!menuBar) {
        return nullptr;
    }
    tree_->nodes.push_back(MenuNode{*menuBar, Role::menuBar, QString(), {}, {}, {}, false, {}, {}});
    depthOf_.push_back(0);
    indexOf_.insert(menuBar->identity(), 0);
    readNode(0);
    pipeline_.run(deadline_);
    finish();
    return tree_;
}

std::optional<ObjectRef> AtspiMenuTreeReader::MenuTreeRead::findMenuBar(const ObjectRef& application) {
    std::optional<ObjectRef> menuBar;
    if (reader_.useCache_ && tree_->toolkit == Toolkit::Gtk) {
        // Kept even when it names no menu bar: it still answers for the objects below the one found.
        cache_ = reader_.readObjectCache(application, deadline_);
        menuBar = cache_ ? reader_.menuBarOf(*cache_, application, deadline_) : std::nullopt;
    }
    return menuBar ? menuBar : reader_.findMenuBar(application, deadline_);
}

void AtspiMenuTreeReader::MenuTreeRead::readNode(int index) {
    if (index == 0) {
        readChildren(index);  // the menu bar: found already, its details are known
    } else if (!takeFromCache(index)) {
        readDetails(index);
    }
}

void AtspiMenuTreeReader::MenuTreeRead::readChildren(int index) {
    pipeline_.call(accessibleCall(node(index).ref, QStringLiteral("GetChildren")),
                   [this, index](const QDBusMessage& reply) { takeChildren(index, reply); });
}

// Each new child is read at once; one already in the tree is linked again, for the walk to refuse.
void AtspiMenuTreeReader::MenuTreeRead::takeChildren(int index, const QDBusMessage& reply) {
    const QList<ObjectRef> children = replyValue<QList<ObjectRef>>(reply).value_or(QList<ObjectRef>{});
    node(index).childrenRead = isReply(reply);
    const int depth = depthOf_[size_t(index)] + 1;
    if (depth > maximumDepth) {
        return;
    }
    std::vector<MenuNode>& nodes = tree_->nodes;
    for (const ObjectRef& child : children) {
        if (child.isNull()) {
            continue;
        }
        const QByteArray identity = child.identity();
        if (const auto known = indexOf_.constFind(identity); known != indexOf_.cend()) {
            node(index).children.push_back(known.value());
            continue;
        }
        if (int(nodes.size()) >= maximumNodes) {
            return;
        }
        const int childIndex = int(nodes.size());
        nodes.push_back(MenuNode{child, {}, {}, {}, {}, {}, false, {}, {}});
        depthOf_.push_back(depth);
        indexOf_.insert(identity, childIndex);
        node(index).children.push_back(childIndex);
        readNode(childIndex);
    }
}

void AtspiMenuTreeReader::MenuTreeRead::readDetails(int index) {
    const ObjectRef& ref = node(index).ref;
    pipeline_.call(accessibleCall(ref, QStringLiteral("GetRole")), [this, index](const QDBusMessage& reply) {
        node(index).role = replyValue<quint32>(reply);
    });
    pipeline_.call(propertyCall(ref, accessibleInterface, QStringLiteral("Name")),
                   [this, index](const QDBusMessage& reply) {
                       if (const auto name = replyValue<QString>(reply)) {
                           node(index).name = name->trimmed();
                       }
                   });
    pipeline_.call(accessibleCall(ref, QStringLiteral("GetState")), [this, index](const QDBusMessage& reply) {
        node(index).states = replyValue<QList<quint32>>(reply);
    });
    if (tree_->toolkit == Toolkit::Qt) {
        pipeline_.call(
            CallPipeline::methodCall(ref.service, ref.path.path(), componentInterface,
                                     QStringLiteral("GetExtents"), {screenCoordinates}),
            [this, index](const QDBusMessage& reply) { node(index).hasArea = extentsHaveArea(reply); });
    }
    readKeyBinding(index);
    readChildren(index);
}

bool AtspiMenuTreeReader::MenuTreeRead::takeFromCache(int index) {
    if (!cache_) {
        return false;
    }
    const auto cached = cache_->constFind(node(index).ref.identity());
    if (cached == cache_->cend()) {
        return false;
    }
    MenuNode& taken = node(index);
    taken.role = cached->role;
    taken.name = cached->name;
    taken.states = cached->states;
    if (hiddenByToolkit(tree_->toolkit, taken)) {
        taken.childrenRead = true;  // left out when finished: nothing more to ask
        return true;
    }
    if (roleName(cached->role, cached->name) == QLatin1String("AXMenuItem")) {
        readKeyBinding(index);
    }
    if (cached->hasChildren) {
        readChildren(index);
    } else {
        taken.childrenRead = true;
    }
    return true;
}

void AtspiMenuTreeReader::MenuTreeRead::readKeyBinding(int index) {
    const ObjectRef& ref = node(index).ref;
    pipeline_.call(CallPipeline::methodCall(ref.service, ref.path.path(), actionInterface,
                                            QStringLiteral("GetKeyBinding"), {0}),
                   [this, index](const QDBusMessage& reply) {
                       node(index).keyBindingText = replyValue<QString>(reply).value_or(QString());
                   });
}

void AtspiMenuTreeReader::MenuTreeRead::finish() {
    for (MenuNode& each : tree_->nodes) {
        std::erase_if(each.children,
                      [this](int child) { return hiddenByToolkit(tree_->toolkit, node(child)); });
    }
    for (MenuNode& each : tree_->nodes) {
        each.binding = parseKeyBinding(each.keyBindingText, tree_->toolkit, each.name.value_or(QString()));
    }
}

}  // namespace cv::atspi

#include "platform/linux/atspi/MenuTreeRead.h"

#include "platform/linux/atspi/AtspiMessages.h"
#include "util/Logging.h"

#include <limits>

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

// Whether an item's key binding can be shown: a submenu's holder (a MENU in GTK) is never listed.
bool bindingShown(quint32 role, const QString& name) {
    return role != Role::menu && roleName(role, name) == QLatin1String("AXMenuItem");
}

// Screen coordinates: Qt 6.4 answers window coordinates with its window's position folded into the size.
constexpr quint32 screenCoordinates = 0;

std::optional<IdentifiedRefs> childrenOf(const QDBusMessage& reply) {
    if (!isReply(reply)) {
        return std::nullopt;
    }
    IdentifiedRefs children;
    for (const ObjectRef& child : replyValue<QList<ObjectRef>>(reply).value_or(QList<ObjectRef>{})) {
        children.emplace_back(child, child.identity());
    }
    return children;
}

// Straight from sd-bus's message where it has GetChildren's shape; any other answer as QtDBus would give it.
std::optional<IdentifiedRefs> childrenOf(const QDBusMessage& call, sd_bus_message* reply) {
    if (std::optional<IdentifiedRefs> children = readIdentifiedRefs(reply)) {
        return children;
    }
    return childrenOf(qtReply(call, reply));
}

// Asks `ref` for its children, the answer handed to `take`.
template <typename Take>
void callChildren(CallPipeline& pipeline, const ObjectRef& ref, Take take) {
    const QDBusMessage call = accessibleCall(ref, QStringLiteral("GetChildren"));
    pipeline.call(
        call, [take](const QDBusMessage& reply) { take(childrenOf(reply)); },
        [take, call](sd_bus_message* reply) { take(childrenOf(call, reply)); });
}

}  // namespace

AtspiMenuTreeReader::MenuTreeRead::MenuTreeRead(AtspiMenuTreeReader& reader, Toolkit toolkit,
                                                QDeadlineTimer deadline)
    : reader_(reader)
    , deadline_(deadline)
    , tree_(std::make_shared<MenuTree>())
    , pipeline_(reader.connection_, reader.limits_, reader.transport_) {
    tree_->toolkit = toolkit;
}

std::shared_ptr<MenuTree> AtspiMenuTreeReader::MenuTreeRead::run(const ObjectRef& application) {
    const std::optional<ObjectRef> menuBar = findMenuBar(application);
    if (!menuBar) {
        return readHeaderBarMenus(application);
    }
    addNode(MenuNode{*menuBar, Role::menuBar, QString(), {}, {}, {}, false, {}, {}}, menuBar->identity(), 0);
    if (cache_) {
        readCachedObjects(*menuBar);
        pipeline_.run(deadline_);
    }
    readNode(0);
    pipeline_.run(deadline_);
    finish();
    return tree_;
}

std::optional<ObjectRef> AtspiMenuTreeReader::MenuTreeRead::findMenuBar(const ObjectRef& application) {
    std::optional<ObjectRef> menuBar;
    if (reader_.useCache_ && tree_->toolkit == Toolkit::Gtk) {
        // Kept even when it names no menu bar: it still answers for the objects below the one found.
        // The children of the menus of the last read are asked along: most are the menus of this one.
        const QList<ObjectRef> menus = reader_.memory_ ? reader_.memory_->menus : QList<ObjectRef>();
        cache_ = reader_.readObjectCache(application, deadline_, [this, &menus](CallPipeline& pipeline) {
            for (const ObjectRef& menu : menus) {
                askChildren(pipeline, menu);
            }
        });
        menuBar = cache_ ? reader_.menuBarOf(*cache_, application, deadline_) : std::nullopt;
    }
    return menuBar ? menuBar : reader_.findMenuBar(application, deadline_);
}

std::shared_ptr<MenuTree> AtspiMenuTreeReader::MenuTreeRead::readHeaderBarMenus(
    const ObjectRef& application) {
    if (tree_->toolkit != Toolkit::Gtk) {
        return nullptr;
    }
    // The window in use, else every window of the application (one, usually).
    std::vector<ObjectRef> windows = reader_.windowsInUse(application, deadline_);
    if (windows.empty()) {
        pipeline_.call(accessibleCall(application, QStringLiteral("GetChildren")),
                       [&](const QDBusMessage& reply) {
                           for (const ObjectRef& window :
                                replyValue<QList<ObjectRef>>(reply).value_or(QList<ObjectRef>{})) {
                               windows.push_back(window);
                           }
                       });
    } else {
        windows.resize(1);
    }
    // A popover is a modal panel placed directly in its window (the toolkit's cache does not hold it until
    // some client has asked for it, so it is asked for here).
    struct Probe {
        ObjectRef ref;
        std::optional<quint32> role;
        QList<quint32> states;
        QList<ObjectRef> popupFor;
    };
    std::vector<Probe> children;
    std::vector<QList<ObjectRef>> windowChildren;
    if (!pipeline_.run(deadline_)) {
        return nullptr;
    }
    windowChildren.resize(windows.size());
    for (size_t i = 0; i < windows.size() && i < size_t(maximumNodes); ++i) {
        pipeline_.call(accessibleCall(windows[i], QStringLiteral("GetChildren")),
                       [&windowChildren, i](const QDBusMessage& reply) {
                           windowChildren[i] =
                               replyValue<QList<ObjectRef>>(reply).value_or(QList<ObjectRef>{});
                       });
    }
    if (!pipeline_.run(deadline_)) {
        return nullptr;
    }
    for (const QList<ObjectRef>& each : windowChildren) {
        for (const ObjectRef& child : each) {
            if (!child.isNull() && children.size() < size_t(maximumNodes)) {
                children.push_back({child, {}, {}, {}});
            }
        }
    }
    for (Probe& child : children) {
        pipeline_.call(accessibleCall(child.ref, QStringLiteral("GetRole")),
                       [&child](const QDBusMessage& reply) { child.role = replyValue<quint32>(reply); });
        pipeline_.call(accessibleCall(child.ref, QStringLiteral("GetState")),
                       [&child](const QDBusMessage& reply) {
                           child.states = replyValue<QList<quint32>>(reply).value_or(QList<quint32>{});
                       });
    }
    if (!pipeline_.run(deadline_)) {
        return nullptr;
    }
    std::erase_if(children, [](const Probe& child) {
        return child.role != Role::panel || !hasState(child.states, State::modal);
    });
    for (Probe& popover : children) {
        pipeline_.call(accessibleCall(popover.ref, QStringLiteral("GetRelationSet")),
                       [&popover](const QDBusMessage& reply) {
                           for (const auto& [type, targets] : relationsOf(reply)) {
                               if (type == Relation::popupFor) {
                                   popover.popupFor = targets;
                               }
                           }
                       });
    }
    if (!pipeline_.run(deadline_)) {
        return nullptr;
    }
    tree_->popovers = true;
    tree_->nodes.push_back(MenuNode{application, Role::menuBar, QString(), {}, {}, {}, true, {}, {}});
    depthOf_.push_back(0);
    identityOf_.push_back(application.identity());
    for (const Probe& popover : children) {
        const std::optional<QString> title =
            popover.popupFor.isEmpty() ? std::nullopt : headerBarMenuTitle(popover.popupFor.first());
        if (!title) {
            continue;
        }
        const int index =
            addNode(MenuNode{popover.ref, Role::panel, *title, popover.states, {}, {}, false, {}, {}},
                    popover.ref.identity(), 1);
        node(0).children.push_back(index);
        readChildren(index);
    }
    if (node(0).children.empty()) {
        return nullptr;
    }
    pipeline_.run(deadline_);
    finish();
    qCDebug(lcAccessibility, "%s has no menu bar: read %d header-bar menus",
            qUtf8Printable(application.service), int(node(0).children.size()));
    return tree_;
}

std::optional<QString> AtspiMenuTreeReader::MenuTreeRead::headerBarMenuTitle(const ObjectRef& button) {
    std::optional<quint32> role;
    QList<quint32> states;
    std::optional<QString> name;
    pipeline_.call(accessibleCall(button, QStringLiteral("GetRole")),
                   [&](const QDBusMessage& reply) { role = replyValue<quint32>(reply); });
    pipeline_.call(accessibleCall(button, QStringLiteral("GetState")), [&](const QDBusMessage& reply) {
        states = replyValue<QList<quint32>>(reply).value_or(QList<quint32>{});
    });
    pipeline_.call(propertyCall(button, accessibleInterface, QStringLiteral("Name")),
                   [&](const QDBusMessage& reply) { name = replyValue<QString>(reply); });
    if (!pipeline_.run(deadline_) || !hasState(states, State::showing) ||
        (role != Role::toggleButton && role != Role::pushButton)) {
        return std::nullopt;
    }
    // Up to the window: a status bar's popover offers a choice (tab width, language), not commands.
    ObjectRef above = button;
    for (int depth = 0; depth < menuBarSearchDepth * 2; ++depth) {
        std::optional<ObjectRef> parent;
        std::optional<quint32> parentRole;
        pipeline_.call(propertyCall(above, accessibleInterface, QStringLiteral("Parent")),
                       [&](const QDBusMessage& reply) {
                           parent = replyValue<ObjectRef>(reply);
                           if (parent && !parent->isNull()) {
                               pipeline_.call(accessibleCall(*parent, QStringLiteral("GetRole")),
                                              [&](const QDBusMessage& answer) {
                                                  parentRole = replyValue<quint32>(answer);
                                              });
                           }
                       });
        if (!pipeline_.run(deadline_) || !parent || parent->isNull() || !parentRole) {
            break;
        }
        if (*parentRole == Role::statusBar) {
            return std::nullopt;
        }
        if (*parentRole == Role::frame || *parentRole == Role::window || *parentRole == Role::dialog ||
            *parentRole == Role::application) {
            break;
        }
        above = *parent;
    }
    const QString title = name.value_or(QString()).trimmed();
    return title.isEmpty() ? QStringLiteral("Menu") : title;
}

void AtspiMenuTreeReader::MenuTreeRead::readNode(int index) {
    if (index == 0) {
        readChildren(index);  // the menu bar: found already, its details are known
    } else if (!takeFromCache(index)) {
        readDetails(index);
    }
}

void AtspiMenuTreeReader::MenuTreeRead::readChildren(int index) {
    if (const auto answered = childrenReplies_.constFind(identityOf_[size_t(index)]);
        answered != childrenReplies_.cend()) {
        takeChildren(index, answered.value());
        return;
    }
    callChildren(pipeline_, node(index).ref,
                 [this, index](const Children& children) { takeChildren(index, children); });
}

int AtspiMenuTreeReader::MenuTreeRead::addNode(MenuNode added, QByteArray identity, int depth) {
    const int index = int(tree_->nodes.size());
    tree_->nodes.push_back(std::move(added));
    depthOf_.push_back(depth);
    indexOf_.insert(identity, index);
    identityOf_.push_back(std::move(identity));
    return index;
}

// Each new child is read at once; one already in the tree is linked again, for the walk to refuse.
void AtspiMenuTreeReader::MenuTreeRead::takeChildren(int index, const Children& children) {
    node(index).childrenRead = children.has_value();
    const int depth = depthOf_[size_t(index)] + 1;
    if (!children || depth > maximumDepth) {
        return;
    }
    for (const auto& [child, identity] : *children) {
        if (child.isNull()) {
            continue;
        }
        if (const auto known = indexOf_.constFind(identity); known != indexOf_.cend()) {
            node(index).children.push_back(known.value());
            continue;
        }
        if (int(tree_->nodes.size()) >= maximumNodes) {
            return;
        }
        const int childIndex = addNode(MenuNode{child, {}, {}, {}, {}, {}, false, {}, {}}, identity, depth);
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
    if (!tree_->popovers) {
        readKeyBinding(index);  // a popover's buttons answer their mnemonic, no shortcut
    }
    readChildren(index);
}

bool AtspiMenuTreeReader::MenuTreeRead::takeFromCache(int index) {
    if (!cache_) {
        return false;
    }
    const QByteArray& identity = identityOf_[size_t(index)];
    const auto cached = cache_->constFind(identity);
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
    if (!tree_->popovers && bindingShown(cached->role, cached->name) && !shownBelowBar_.value(identity)) {
        readKeyBinding(index);  // not asked for with the others: the cache places it elsewhere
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

void AtspiMenuTreeReader::MenuTreeRead::askChildren(CallPipeline& pipeline, const ObjectRef& ref) {
    const QByteArray identity = ref.identity();
    if (!childrenAsked_.contains(identity)) {
        childrenAsked_.insert(identity);
        callChildren(pipeline, ref, [this, identity](Children children) {
            childrenReplies_.insert(identity, std::move(children));
        });
    }
}

void AtspiMenuTreeReader::MenuTreeRead::readCachedObjects(const ObjectRef& menuBar) {
    askChildren(pipeline_, menuBar);
    cachedMenus_.append(menuBar);
    const MenuReadMemory::Bindings kept =
        reader_.memory_ ? reader_.memory_->bindings : MenuReadMemory::Bindings();
    const QByteArray bar = menuBar.identity();
    for (auto each = cache_->cbegin(); each != cache_->cend(); ++each) {
        const QByteArray& identity = each.key();
        const CachedObject& object = each.value();
        if (!shownBelowBar(identity, bar)) {
            continue;
        }
        if (object.hasChildren) {
            askChildren(pipeline_, object.ref);
            cachedMenus_.append(object.ref);
        }
        if (!bindingShown(object.role, object.name)) {
            continue;
        }
        if (const auto known = kept.constFind(identity); known != kept.cend() && known->name == object.name) {
            cachedBindings_.insert(identity, *known);
            ++tree_->bindingsKept;
            continue;
        }
        pipeline_.call(CallPipeline::methodCall(object.ref.service, object.ref.path.path(), actionInterface,
                                                QStringLiteral("GetKeyBinding"), {0}),
                       [this, identity, name = object.name](const QDBusMessage& reply) {
                           if (const auto text = replyValue<QString>(reply)) {
                               cachedBindings_.insert(identity, {name, *text});
                           }
                       });
    }
}

bool AtspiMenuTreeReader::MenuTreeRead::shownBelowBar(const QByteArray& identity, const QByteArray& bar,
                                                      int depth) {
    if (const auto known = shownBelowBar_.constFind(identity); known != shownBelowBar_.cend()) {
        return known.value();
    }
    const auto object = cache_->constFind(identity);
    bool shown = false;
    if (object != cache_->cend() && depth < maximumDepth) {
        MenuNode probe;
        probe.role = object->role;
        probe.states = object->states;
        shown = !hiddenByToolkit(tree_->toolkit, probe) &&
                (object->parent == bar || shownBelowBar(object->parent, bar, depth + 1));
    }
    shownBelowBar_.insert(identity, shown);
    return shown;
}

void AtspiMenuTreeReader::MenuTreeRead::finish() {
    if (reader_.memory_) {
        *reader_.memory_ = {cachedBindings_, cachedMenus_};
    }
    // A popover is hidden until its button opens it: what counts is what it holds.
    for (size_t index = tree_->popovers ? 1 : 0; index < tree_->nodes.size(); ++index) {
        std::erase_if(tree_->nodes[index].children,
                      [this](int child) { return hiddenByToolkit(tree_->toolkit, node(child)); });
    }
    for (size_t index = 0; index < tree_->nodes.size(); ++index) {
        MenuNode& each = tree_->nodes[index];
        if (const auto cached = cachedBindings_.constFind(identityOf_[index]);
            cached != cachedBindings_.cend()) {
            each.keyBindingText = cached->text;
        }
        each.binding = parseKeyBinding(each.keyBindingText, tree_->toolkit, each.name.value_or(QString()));
    }
}

}  // namespace cv::atspi

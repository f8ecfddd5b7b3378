#include "platform/linux/atspi/AtspiMenuTree.h"

#include "platform/linux/atspi/AtspiMessages.h"
#include "util/Logging.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

namespace cv::atspi {

namespace {

// Roles whose objects never hold a menu bar: not worth descending into while looking for one.
bool mayHoldMenuBar(quint32 role) {
    switch (role) {
        case Role::menu:
        case Role::menuItem:
        case Role::checkMenuItem:
        case Role::radioMenuItem:
        case Role::popupMenu:
        case Role::separator:
        case Role::menuBar:
            return false;
        default:
            return true;
    }
}

// Whether the toolkit hides an object from its user. Only GTK keeps VISIBLE up to date for closed menus (Qt
// marks nothing visible until a menu opens); an object whose states are unknown is kept.
bool hiddenByToolkit(Toolkit toolkit, const std::optional<QList<quint32>>& states) {
    return toolkit == Toolkit::Gtk && states && !hasState(*states, State::visible);
}

void dropHiddenItems(MenuTree& tree) {
    for (MenuNode& node : tree.nodes) {
        std::erase_if(node.children, [&tree](int child) {
            return hiddenByToolkit(tree.toolkit, tree.nodes[size_t(child)].states);
        });
    }
}

// GetExtents' answer, (x, y, width, height): whether it covers any area.
bool hasArea(const QDBusMessage& reply) {
    if (!isReply(reply) || reply.signature() != QLatin1String("(iiii)")) {
        return false;
    }
    const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
    int x = 0, y = 0, width = 0, height = 0;
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    return width > 0 && height > 0;
}

// Coordinates relative to the window: the size is what counts, and it needs no screen position.
constexpr quint32 windowCoordinates = 1;

}  // namespace

Toolkit toolkitNamed(const QString& toolkitName) {
    if (toolkitName.compare(QLatin1String("gtk"), Qt::CaseInsensitive) == 0) {
        return Toolkit::Gtk;
    }
    if (toolkitName.compare(QLatin1String("qt"), Qt::CaseInsensitive) == 0) {
        return Toolkit::Qt;
    }
    return Toolkit::Other;
}

std::optional<ObjectRef> AtspiMenuTreeReader::findMenuBar(const ObjectRef& application,
                                                          QDeadlineTimer deadline, Toolkit* toolkit) {
    CallPipeline pipeline(connection_, limits_);
    pipeline.call(propertyCall(application, applicationInterface, QStringLiteral("ToolkitName")),
                  [toolkit](const QDBusMessage& reply) {
                      if (const auto name = replyValue<QString>(reply)) {
                          *toolkit = toolkitNamed(*name);
                      }
                  });
    // One round trip a level: the roles and children of every object of the level at once.
    struct Probe {
        ObjectRef ref;
        std::optional<quint32> role;
        QList<ObjectRef> children;
    };
    std::vector<Probe> level{{application, Role::application, {}}};
    QSet<QByteArray> seen{application.identity()};
    for (int depth = 0; depth < menuBarSearchDepth && !level.empty(); ++depth) {
        for (size_t i = 0; i < level.size(); ++i) {
            if (depth > 0) {
                pipeline.call(
                    accessibleCall(level[i].ref, QStringLiteral("GetRole")),
                    [&level, i](const QDBusMessage& reply) { level[i].role = replyValue<quint32>(reply); });
            }
            pipeline.call(accessibleCall(level[i].ref, QStringLiteral("GetChildren")),
                          [&level, i](const QDBusMessage& reply) {
                              level[i].children =
                                  replyValue<QList<ObjectRef>>(reply).value_or(QList<ObjectRef>{});
                          });
        }
        if (!pipeline.run(deadline)) {
            return std::nullopt;
        }
        std::vector<ObjectRef> bars;
        for (const Probe& probe : level) {
            if (probe.role == Role::menuBar) {
                bars.push_back(probe.ref);
            }
        }
        if (bars.size() == 1) {
            return bars.front();
        }
        if (!bars.empty()) {
            const std::vector<bool> shown = shownMenuBars(bars, {}, deadline);
            const auto first = std::find(shown.begin(), shown.end(), true);
            return first == shown.end() ? bars.front() : bars[size_t(first - shown.begin())];
        }
        std::vector<Probe> next;
        for (const Probe& probe : level) {
            if (!probe.role || !mayHoldMenuBar(*probe.role)) {
                continue;
            }
            for (const ObjectRef& child : probe.children) {
                if (!child.isNull() && !seen.contains(child.identity()) && seen.size() < maximumNodes) {
                    seen.insert(child.identity());
                    next.push_back({child, std::nullopt, {}});
                }
            }
        }
        level = std::move(next);
    }
    return std::nullopt;
}

std::optional<AtspiMenuTreeReader::ObjectCache> AtspiMenuTreeReader::readObjectCache(
    const ObjectRef& application, QDeadlineTimer deadline) {
    static const QString signature = QStringLiteral("a((so)(so)(so)iiassusau)");
    CallPipeline pipeline(connection_, limits_);
    std::optional<ObjectCache> cache;
    // The toolkit publishes its cache once some client has asked for the application's own bus.
    pipeline.call(
        CallPipeline::methodCall(application.service, application.path.path(), applicationInterface,
                                 QStringLiteral("GetApplicationBusAddress")),
        [&](const QDBusMessage&) {
            pipeline.call(
                CallPipeline::methodCall(application.service, QStringLiteral("/org/a11y/atspi/cache"),
                                         QStringLiteral("org.a11y.atspi.Cache"), QStringLiteral("GetItems")),
                [&](const QDBusMessage& reply) {
                    if (!isReply(reply) || reply.signature() != signature) {
                        return;  // not served, or an older shape
                    }
                    const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
                    ObjectCache objects;
                    QSet<QByteArray> parents;
                    argument.beginArray();
                    while (!argument.atEnd()) {
                        ObjectRef self, app, parent;
                        int index = 0, childCount = 0;
                        QStringList interfaces;
                        QString name, description;
                        CachedObject object;
                        argument.beginStructure();
                        argument >> self >> app >> parent >> index >> childCount >> interfaces >> name >>
                            object.role >> description >> object.states;
                        argument.endStructure();
                        object.name = name.trimmed();
                        object.ref = self;
                        object.parent = parent.identity();
                        objects.insert(self.identity(), object);
                        parents.insert(parent.identity());
                    }
                    argument.endArray();
                    for (const QByteArray& parent : parents) {
                        if (auto it = objects.find(parent); it != objects.end()) {
                            it->hasChildren = true;
                        }
                    }
                    cache = std::move(objects);
                });
        });
    pipeline.run(deadline);
    return cache;
}

std::optional<ObjectRef> AtspiMenuTreeReader::menuBarOf(const ObjectCache& cache, QDeadlineTimer deadline) {
    std::vector<ObjectRef> bars;
    std::vector<int> depths;
    std::vector<std::optional<QList<quint32>>> states;
    for (const CachedObject& object : cache) {
        if (object.role != Role::menuBar) {
            continue;
        }
        int depth = 0;
        for (auto parent = cache.constFind(object.parent); parent != cache.cend() && depth < maximumDepth;
             parent = cache.constFind(parent->parent)) {
            ++depth;
        }
        bars.push_back(object.ref);
        depths.push_back(depth);
        states.push_back(object.states);
    }
    // One bar, the common case, costs no call.
    const std::vector<bool> shown =
        bars.size() > 1 ? shownMenuBars(bars, states, deadline) : std::vector<bool>(bars.size(), true);
    const bool anyShown = std::find(shown.begin(), shown.end(), true) != shown.end();
    std::optional<ObjectRef> shallowest;
    int shallowestDepth = std::numeric_limits<int>::max();
    bool tie = false;
    for (size_t i = 0; i < bars.size(); ++i) {
        if (anyShown && !shown[i]) {
            continue;
        }
        if (depths[i] < shallowestDepth) {
            shallowest = bars[i];
            shallowestDepth = depths[i];
            tie = false;
        } else if (depths[i] == shallowestDepth) {
            tie = true;
        }
    }
    return tie ? std::nullopt : shallowest;
}

std::vector<bool> AtspiMenuTreeReader::shownMenuBars(
    const std::vector<ObjectRef>& bars, const std::vector<std::optional<QList<quint32>>>& knownStates,
    QDeadlineTimer deadline) {
    std::vector<std::optional<QList<quint32>>> states = knownStates;
    states.resize(bars.size());
    std::vector<bool> sized(bars.size(), false);
    CallPipeline pipeline(connection_, limits_);
    for (size_t i = 0; i < bars.size(); ++i) {
        if (!states[i]) {
            pipeline.call(
                accessibleCall(bars[i], QStringLiteral("GetState")),
                [&states, i](const QDBusMessage& reply) { states[i] = replyValue<QList<quint32>>(reply); });
        }
        pipeline.call(CallPipeline::methodCall(bars[i].service, bars[i].path.path(), componentInterface,
                                               QStringLiteral("GetExtents"), {windowCoordinates}),
                      [&sized, i](const QDBusMessage& reply) { sized[i] = hasArea(reply); });
    }
    pipeline.run(deadline);
    std::vector<bool> shown(bars.size(), false);
    for (size_t i = 0; i < bars.size(); ++i) {
        shown[i] = sized[i] && states[i] && hasState(*states[i], State::visible) &&
                   hasState(*states[i], State::showing);
    }
    qCDebug(lcAccessibility, "%s has %d menu bars, %d of them on screen",
            qUtf8Printable(bars.front().service), int(bars.size()),
            int(std::count(shown.begin(), shown.end(), true)));
    return shown;
}

std::optional<Toolkit> AtspiMenuTreeReader::readToolkit(const ObjectRef& application,
                                                        QDeadlineTimer deadline) {
    CallPipeline pipeline(connection_, limits_);
    std::optional<Toolkit> toolkit;
    pipeline.call(propertyCall(application, applicationInterface, QStringLiteral("ToolkitName")),
                  [&toolkit](const QDBusMessage& reply) {
                      if (const auto name = replyValue<QString>(reply)) {
                          toolkit = toolkitNamed(*name);
                      }
                  });
    pipeline.run(deadline);
    return toolkit;
}

std::shared_ptr<MenuTree> AtspiMenuTreeReader::read(const ObjectRef& application, QDeadlineTimer deadline) {
    auto tree = std::make_shared<MenuTree>();
    // Only GTK is asked for its cache: other toolkits are not known to take unfamiliar calls well.
    std::optional<ObjectCache> cache;
    std::optional<ObjectRef> menuBar;
    if (useCache_ && readToolkit(application, deadline) == Toolkit::Gtk) {
        tree->toolkit = Toolkit::Gtk;
        cache = readObjectCache(application, deadline);
        menuBar = cache ? menuBarOf(*cache, deadline) : std::nullopt;
    }
    if (!menuBar) {
        menuBar = findMenuBar(application, deadline, &tree->toolkit);
    }
    if (!menuBar) {
        return nullptr;
    }
    CallPipeline pipeline(connection_, limits_);
    QHash<QByteArray, int> indexOf;
    std::vector<int> depthOf;
    std::vector<MenuNode>& nodes = tree->nodes;

    const auto readKeyBinding = [&](int index) {
        const ObjectRef& ref = nodes[size_t(index)].ref;
        pipeline.call(CallPipeline::methodCall(ref.service, ref.path.path(), actionInterface,
                                               QStringLiteral("GetKeyBinding"), {0}),
                      [&, index](const QDBusMessage& reply) {
                          nodes[size_t(index)].keyBindingText =
                              replyValue<QString>(reply).value_or(QString());
                      });
    };
    std::function<void(int)> readNode;
    const std::function<void(int)> readChildren = [&](int index) {
        const ObjectRef& ref = nodes[size_t(index)].ref;
        pipeline.call(accessibleCall(ref, QStringLiteral("GetChildren")), [&,
                                                                           index](const QDBusMessage& reply) {
            const QList<ObjectRef> children =
                replyValue<QList<ObjectRef>>(reply).value_or(QList<ObjectRef>{});
            nodes[size_t(index)].childrenRead = isReply(reply);
            const int depth = depthOf[size_t(index)] + 1;
            if (depth > maximumDepth) {
                return;
            }
            for (const ObjectRef& child : children) {
                if (child.isNull()) {
                    continue;
                }
                const QByteArray identity = child.identity();
                if (const auto known = indexOf.constFind(identity); known != indexOf.cend()) {
                    nodes[size_t(index)].children.push_back(known.value());  // the walk refuses the repeat
                    continue;
                }
                if (int(nodes.size()) >= maximumNodes) {
                    return;
                }
                const int childIndex = int(nodes.size());
                nodes.push_back(MenuNode{child, {}, {}, {}, {}, {}, false, {}});
                depthOf.push_back(depth);
                indexOf.insert(identity, childIndex);
                nodes[size_t(index)].children.push_back(childIndex);
                readNode(childIndex);
            }
        });
    };
    // Role, name, states and key binding, and the children, all at once. (Properties.GetAll would answer name
    // and child count in one call and spare the children call of a leaf, but it crashes Qt 6.4 applications.)
    const auto readDetails = [&](int index) {
        const ObjectRef& ref = nodes[size_t(index)].ref;
        pipeline.call(accessibleCall(ref, QStringLiteral("GetRole")), [&, index](const QDBusMessage& reply) {
            nodes[size_t(index)].role = replyValue<quint32>(reply);
        });
        pipeline.call(propertyCall(ref, accessibleInterface, QStringLiteral("Name")),
                      [&, index](const QDBusMessage& reply) {
                          if (const auto name = replyValue<QString>(reply)) {
                              nodes[size_t(index)].name = name->trimmed();
                          }
                      });
        pipeline.call(accessibleCall(ref, QStringLiteral("GetState")), [&, index](const QDBusMessage& reply) {
            nodes[size_t(index)].states = replyValue<QList<quint32>>(reply);
        });
        readKeyBinding(index);
        readChildren(index);
    };
    // Takes what the toolkit's cache knows of an object; false when it knows nothing of it.
    const auto takeFromCache = [&](int index) {
        if (!cache) {
            return false;
        }
        const auto cached = cache->constFind(nodes[size_t(index)].ref.identity());
        if (cached == cache->cend()) {
            return false;
        }
        MenuNode& node = nodes[size_t(index)];
        node.role = cached->role;
        node.name = cached->name;
        node.states = cached->states;
        if (hiddenByToolkit(tree->toolkit, node.states)) {
            node.childrenRead = true;  // dropped once read: nothing more to ask
            return true;
        }
        if (roleName(cached->role, cached->name) == QLatin1String("AXMenuItem")) {
            readKeyBinding(index);
        }
        if (cached->hasChildren) {
            readChildren(index);
        } else {
            node.childrenRead = true;
        }
        return true;
    };

    // Every object's reads go out together; its children's go out as soon as its children are known. What the
    // toolkit's cache holds is not asked again: then only the order of children and key bindings are read.
    readNode = [&](int index) {
        if (index == 0) {
            readChildren(index);
        } else if (!takeFromCache(index)) {
            readDetails(index);
        }
    };

    nodes.push_back(MenuNode{*menuBar, Role::menuBar, QString(), {}, {}, {}, false, {}});
    depthOf.push_back(0);
    indexOf.insert(menuBar->identity(), 0);
    readNode(0);
    pipeline.run(deadline);  // what is unread by the deadline stays unread

    dropHiddenItems(*tree);
    for (MenuNode& node : nodes) {
        node.binding = parseKeyBinding(node.keyBindingText, tree->toolkit, node.name.value_or(QString()));
    }
    return tree;
}

}  // namespace cv::atspi

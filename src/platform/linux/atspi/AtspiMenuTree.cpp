#include "platform/linux/atspi/AtspiMenuTree.h"

#include "platform/linux/atspi/AtspiMessages.h"
#include "platform/linux/atspi/MenuTreeRead.h"
#include "platform/linux/atspi/SdBusMessages.h"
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

int AtspiMenuTreeReader::windowRank(const QByteArray& window, bool active) const {
    if (active) {
        return 0;
    }
    const qsizetype recency = recentWindows_.indexOf(window);
    return recency < 0 ? std::numeric_limits<int>::max() : int(recency) + 1;
}

std::vector<ObjectRef> AtspiMenuTreeReader::windowsInUse(const ObjectRef& application,
                                                         QDeadlineTimer deadline) {
    CallPipeline pipeline(connection_, limits_, transport_);
    QList<ObjectRef> windows;
    std::vector<std::optional<QList<quint32>>> states;
    pipeline.call(accessibleCall(application, QStringLiteral("GetChildren")), [&](const QDBusMessage& reply) {
        windows = replyValue<QList<ObjectRef>>(reply).value_or(QList<ObjectRef>{});
        windows.removeIf([](const ObjectRef& window) { return window.isNull(); });
        if (windows.size() < 2) {
            windows.clear();  // one window (or none) is the one in use: nothing to tell apart
        }
        states.resize(size_t(windows.size()));
        for (qsizetype i = 0; i < windows.size(); ++i) {
            pipeline.call(accessibleCall(windows[i], QStringLiteral("GetState")),
                          [&states, i](const QDBusMessage& answer) {
                              states[size_t(i)] = replyValue<QList<quint32>>(answer);
                          });
        }
    });
    pipeline.run(deadline);
    std::vector<std::pair<int, ObjectRef>> ranked;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const bool active = states[size_t(i)] && hasState(*states[size_t(i)], State::active);
        const int rank = windowRank(windows[i].identity(), active);
        if (rank != std::numeric_limits<int>::max()) {
            ranked.emplace_back(rank, windows[i]);
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ObjectRef> inUse;
    for (const auto& [rank, window] : ranked) {
        inUse.push_back(window);
    }
    return inUse;
}

std::optional<ObjectRef> AtspiMenuTreeReader::findMenuBar(const ObjectRef& application,
                                                          QDeadlineTimer deadline) {
    for (const ObjectRef& window : windowsInUse(application, deadline)) {
        if (std::optional<ObjectRef> bar = findMenuBarBelow(window, Role::frame, deadline)) {
            return bar;
        }
    }
    return findMenuBarBelow(application, Role::application, deadline);
}

std::optional<ObjectRef> AtspiMenuTreeReader::findMenuBarBelow(const ObjectRef& top, quint32 topRole,
                                                               QDeadlineTimer deadline) {
    CallPipeline pipeline(connection_, limits_, transport_);
    // One round trip a level: the roles and children of every object of the level at once.
    struct Probe {
        ObjectRef ref;
        std::optional<quint32> role;
        QList<ObjectRef> children;
    };
    std::vector<Probe> level{{top, topRole, {}}};
    QSet<QByteArray> seen{top.identity()};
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
    const ObjectRef& application, QDeadlineTimer deadline,
    const std::function<void(CallPipeline&)>& alongside) {
    static const QString signature = QStringLiteral("a((so)(so)(so)iiassusau)");
    // Over the thread's connection, as the read's other calls: its answer is taken apart straight from
    // sd-bus's message (QtDBus spends most of a read's processor time on it otherwise).
    CallPipeline pipeline(connection_, limits_, transport_);
    std::optional<ObjectCache> cache;
    // Which cached objects have children: the parents named, once all are in.
    const auto markParents = [](ObjectCache& objects) {
        for (const CachedObject& object : std::as_const(objects)) {
            if (auto parent = objects.find(object.parent); parent != objects.end()) {
                parent->hasChildren = true;
            }
        }
    };
    const auto takeMessage = [&](const QDBusMessage& reply) {
        if (!isReply(reply) || reply.signature() != signature) {
            return;  // not served, or an older shape
        }
        const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
        ObjectCache objects;
        argument.beginArray();
        while (!argument.atEnd()) {
            ObjectRef self, app, parent;
            int index = 0, childCount = 0;
            QStringList interfaces;
            QString name, description;
            CachedObject object;
            argument.beginStructure();
            argument >> self >> app >> parent >> index >> childCount >> interfaces >> name >> object.role >>
                description >> object.states;
            argument.endStructure();
            object.name = name.trimmed();
            object.ref = self;
            object.parent = parent.identity();
            objects.insert(self.identity(), object);
        }
        argument.endArray();
        markParents(objects);
        cache = std::move(objects);
    };
    const auto takeRaw = [&](sd_bus_message* reply) {
        ObjectCache objects;
        // Every object of an application has the application's bus name: converted once.
        QByteArray serviceBytes;
        QString service;
        const bool whole = readCacheItems(reply, [&](const CacheItemView& item) {
            if (serviceBytes != item.service) {
                serviceBytes = QByteArray(item.service);
                service = QString::fromUtf8(serviceBytes);
            }
            CachedObject object;
            object.ref = ObjectRef{service, QDBusObjectPath(QString::fromUtf8(item.path))};
            object.role = item.role;
            object.name = QString::fromUtf8(item.name).trimmed();
            object.states = QList<quint32>(item.states, item.states + item.stateCount);
            object.parent = QByteArray(item.parentService) + item.parentPath;
            objects.insert(serviceBytes + item.path, std::move(object));
        });
        if (whole) {
            markParents(objects);
            cache = std::move(objects);
        }
    };
    // The toolkit publishes its cache once some client has asked for the application's own bus. The cache
    // is asked right behind, without waiting: the application answers a connection's calls in order.
    pipeline.call(CallPipeline::methodCall(application.service, application.path.path(), applicationInterface,
                                           QStringLiteral("GetApplicationBusAddress")),
                  [](const QDBusMessage&) {});
    pipeline.call(
        CallPipeline::methodCall(application.service, QStringLiteral("/org/a11y/atspi/cache"),
                                 QStringLiteral("org.a11y.atspi.Cache"), QStringLiteral("GetItems")),
        takeMessage, takeRaw);
    if (alongside) {
        alongside(pipeline);
    }
    pipeline.run(deadline);
    return cache;
}

std::optional<ObjectRef> AtspiMenuTreeReader::menuBarOf(const ObjectCache& cache,
                                                        const ObjectRef& application,
                                                        QDeadlineTimer deadline) {
    const QByteArray root = application.identity();
    std::vector<ObjectRef> bars;
    std::vector<int> depths;
    std::vector<int> ranks;  // of the window each bar is in
    std::vector<std::optional<QList<quint32>>> states;
    for (const CachedObject& object : cache) {
        if (object.role != Role::menuBar) {
            continue;
        }
        int depth = 0;
        const CachedObject* window = &object;
        for (auto parent = cache.constFind(object.parent); parent != cache.cend() && depth < maximumDepth;
             parent = cache.constFind(parent->parent)) {
            ++depth;
            if (parent->ref.identity() != root) {
                window = &*parent;
            }
        }
        bars.push_back(object.ref);
        depths.push_back(depth);
        ranks.push_back(windowRank(window->ref.identity(), hasState(window->states, State::active)));
        states.push_back(object.states);
    }
    // One bar, the common case, costs no call.
    const std::vector<bool> shown =
        bars.size() > 1 ? shownMenuBars(bars, states, deadline) : std::vector<bool>(bars.size(), true);
    const bool anyShown = std::find(shown.begin(), shown.end(), true) != shown.end();
    std::optional<ObjectRef> best;
    std::pair<int, int> bestPlace{std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
    bool tie = false;
    for (size_t i = 0; i < bars.size(); ++i) {
        if (anyShown && !shown[i]) {
            continue;
        }
        const std::pair<int, int> place{ranks[i], depths[i]};
        if (place < bestPlace) {
            best = bars[i];
            bestPlace = place;
            tie = false;
        } else if (place == bestPlace) {
            tie = true;
        }
    }
    return tie ? std::nullopt : best;
}

std::vector<bool> AtspiMenuTreeReader::shownMenuBars(
    const std::vector<ObjectRef>& bars, const std::vector<std::optional<QList<quint32>>>& knownStates,
    QDeadlineTimer deadline) {
    std::vector<std::optional<QList<quint32>>> states = knownStates;
    states.resize(bars.size());
    std::vector<bool> sized(bars.size(), false);
    CallPipeline pipeline(connection_, limits_, transport_);
    for (size_t i = 0; i < bars.size(); ++i) {
        if (!states[i]) {
            pipeline.call(
                accessibleCall(bars[i], QStringLiteral("GetState")),
                [&states, i](const QDBusMessage& reply) { states[i] = replyValue<QList<quint32>>(reply); });
        }
        pipeline.call(
            CallPipeline::methodCall(bars[i].service, bars[i].path.path(), componentInterface,
                                     QStringLiteral("GetExtents"), {windowCoordinates}),
            [&sized, i](const QDBusMessage& reply) { sized[i] = extentsHaveArea(reply).value_or(false); });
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

std::shared_ptr<MenuTree> AtspiMenuTreeReader::read(const ObjectRef& application, Toolkit toolkit,
                                                    QDeadlineTimer deadline) {
    return MenuTreeRead(*this, toolkit, deadline).run(application);
}

}  // namespace cv::atspi

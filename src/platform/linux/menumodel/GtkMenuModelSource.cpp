#include "platform/linux/menumodel/GtkMenuModelSource.h"

#include "platform/linux/dbus/BusDaemon.h"
#include "platform/linux/menumodel/GtkSessionBus.h"
#include "util/BlockingCall.h"
#include "util/Logging.h"

#include <QElapsedTimer>

#include <algorithm>

namespace cv {

using namespace gtkmenu;

namespace {

std::chrono::milliseconds within(const QDeadlineTimer& deadline, std::chrono::milliseconds timeout) {
    return std::clamp(std::chrono::milliseconds(deadline.remainingTime()), std::chrono::milliseconds(1),
                      timeout);
}

QVariantList groupList(const QList<quint32>& groups) {
    return {QVariant::fromValue(groups)};
}

// One exported model being read: its menus so far and the groups subscribed.
struct ModelRead {
    QString path;
    ModelMenus menus;
    QList<quint32> subscribed;
    bool answered = false;    // the first Start was answered
    bool unanswered = false;  // some Start was not answered in time
};

// The models of one read. Their subscriptions end when it goes, however the read ends: the application
// would otherwise keep them, and tell this program of every change, for as long as its connection lasts.
// Nothing waits for End's answer.
struct Subscriptions {
    QDBusConnection connection;
    QString bus;
    QList<ModelRead> models;

    Subscriptions(QDBusConnection busConnection, QString busName)
        : connection(std::move(busConnection)), bus(std::move(busName)) {}
    ~Subscriptions() {
        for (const ModelRead& model : models) {
            if (!model.subscribed.isEmpty()) {
                connection.send(methodCall(bus, model.path, menusInterface, QStringLiteral("End"),
                                           groupList(model.subscribed)));
            }
        }
    }
    Subscriptions(const Subscriptions&) = delete;
    Subscriptions& operator=(const Subscriptions&) = delete;
};

struct LevelsRead {
    qsizetype groups = 0;
    int rounds = 0;
    bool incomplete = false;  // some groups were left unread, or did not answer
};

// The levels below the first: the groups the links name, every model's in one round trip a level, within
// the limits.
LevelsRead readDeeperLevels(Subscriptions& subscriptions, const GtkMenuModelSource::Limits& limits,
                            const QDeadlineTimer& deadline, qsizetype& itemBudget, bool& truncated) {
    LevelsRead read{1, 1, false};
    for (;;) {
        QList<QDBusMessage> more;
        QList<qsizetype> asking;
        for (qsizetype i = 0; i < subscriptions.models.size(); ++i) {
            ModelRead& model = subscriptions.models[i];
            if (!model.answered || model.unanswered) {
                continue;
            }
            QList<quint32> unread = unreadGroups(model.menus, model.subscribed);
            if (unread.isEmpty()) {
                continue;
            }
            if (read.rounds >= limits.maximumRounds || read.groups >= limits.maximumGroups ||
                deadline.hasExpired() || truncated) {
                read.incomplete = true;  // what the unread groups hold is not known
                continue;
            }
            unread = unread.mid(0, limits.maximumGroups - read.groups);
            read.groups += unread.size();
            model.subscribed += unread;
            asking.append(i);
            more.append(methodCall(subscriptions.bus, model.path, menusInterface, QStringLiteral("Start"),
                                   groupList(unread)));
        }
        if (more.isEmpty()) {
            return read;
        }
        ++read.rounds;
        const QList<QDBusMessage> replies =
            callAllAndWait(subscriptions.connection, more, within(deadline, limits.callTimeout));
        for (qsizetype j = 0; j < asking.size(); ++j) {
            ModelRead& model = subscriptions.models[asking[j]];
            if (!addStartReply(replies[j], model.menus, itemBudget, truncated)) {
                model.unanswered = true;
                read.incomplete = true;
            }
        }
    }
}

}  // namespace

GtkMenuModelSource::GtkMenuModelSource(GtkWindowMenuLookup windowLookup)
    : GtkMenuModelSource(std::move(windowLookup), Limits{}) {}

GtkMenuModelSource::GtkMenuModelSource(GtkWindowMenuLookup windowLookup, Limits limits)
    : windowLookup_(std::move(windowLookup)), limits_(limits) {}

std::optional<GtkMenuAddress> GtkMenuModelSource::addressOf(const RunningApplication& app) {
    if (!BlockingCall::permitted("a GTK menu model look-up")) {
        return std::nullopt;
    }
    bool remembered = false;
    return locate(app, QDeadlineTimer(limits_.readTime), remembered);
}

std::optional<GtkMenuAddress> GtkMenuModelSource::locate(const RunningApplication& app,
                                                         const QDeadlineTimer& deadline, bool& remembered) {
    const pid_t pid = app.processIdentifier;
    std::optional<GtkMenuAddress> address = windowLookup_ ? windowLookup_(pid) : std::nullopt;
    if (address && !address->hasMenus()) {
        return std::nullopt;  // its window exports no menus
    }
    QDBusConnection connection = menuBusConnection();
    if (!address) {
        {
            QMutexLocker lock(&mutex_);
            if (const auto found = foundOnBus_.constFind(pid); found != foundOnBus_.cend()) {
                address = *found;
                remembered = true;
            } else if (const auto searched = notFoundOnBus_.constFind(pid);
                       searched != notFoundOnBus_.cend() && !searched->hasExpired()) {
                return std::nullopt;  // searched a moment ago: most such processes never export a model
            }
        }
        if (!address) {
            address = findOnBus(connection, pid, app.bundleIdentifier, deadline);
            QMutexLocker lock(&mutex_);
            notFoundOnBus_.removeIf([](const auto& entry) { return entry.value().hasExpired(); });
            if (address) {
                foundOnBus_.insert(pid, *address);
                notFoundOnBus_.remove(pid);
            } else {
                notFoundOnBus_.insert(pid, QDeadlineTimer(limits_.searchAgainAfter));
            }
        }
    }
    if (!address || address->busName.isEmpty()) {
        return std::nullopt;
    }
    // Checked on every read: a unique name is never given again, so a remembered one still names this
    // process while its owner is.
    const std::optional<pid_t> owner =
        ownerProcess(connection, address->busName,
                     std::clamp(std::chrono::milliseconds(deadline.remainingTime()),
                                std::chrono::milliseconds(1), limits_.callTimeout));
    if (owner != pid) {
        qCWarning(lcMenu, "the window of pid %d names the bus connection %s of %s: its menus are not read",
                  int(pid), qUtf8Printable(address->busName),
                  owner ? qPrintable(QStringLiteral("pid %1").arg(*owner)) : "no process");
        forget(pid);
        return std::nullopt;
    }
    return address;
}

void GtkMenuModelSource::forget(pid_t pid) {
    QMutexLocker lock(&mutex_);
    foundOnBus_.remove(pid);
}

std::variant<MenuTree, AXError> GtkMenuModelSource::readMenuTree(const RunningApplication& app) {
    if (!BlockingCall::permitted("a GTK menu model read")) {
        return AXError::CannotComplete;
    }
    QElapsedTimer clock;
    clock.start();
    const QDeadlineTimer deadline(limits_.readTime);
    bool remembered = false;
    const std::optional<GtkMenuAddress> address = locate(app, deadline, remembered);
    if (!address) {
        return AXError::NoValue;
    }
    const qint64 foundAt = clock.elapsed();
    std::variant<MenuTree, AXError> read = readAt(*address, app, deadline);
    const auto* tree = std::get_if<MenuTree>(&read);
    if (!tree || tree->entries.isEmpty()) {
        forget(app.processIdentifier);  // searched afresh next time: the application may have moved its menus
    }
    qCDebug(lcMenu).nospace() << "GTK menus of pid " << app.processIdentifier << " at " << address->busName
                              << (remembered ? " (found before)" : "") << ": found in " << foundAt
                              << " ms, read in " << clock.elapsed() << " ms";
    return read;
}

std::variant<MenuTree, AXError> GtkMenuModelSource::readAt(const GtkMenuAddress& address,
                                                           const RunningApplication& app,
                                                           const QDeadlineTimer& deadline) {
    Subscriptions subscriptions(menuBusConnection(), address.busName);
    QDBusConnection& connection = subscriptions.connection;
    const QString& bus = address.busName;
    QList<ModelRead>& models = subscriptions.models;

    // The actions' descriptions and the first level of every model, all in one round trip.
    for (const QString& path : {address.appMenuPath, address.menubarPath}) {
        models.append(ModelRead{path, {}, {}, false, false});
    }
    QStringList actionPaths;  // by prefix, in the order of `prefixes`
    const QStringList prefixes = {QStringLiteral("app"), QStringLiteral("win")};
    actionPaths << address.applicationPath << address.windowPath;
    QList<QDBusMessage> calls;
    QList<qsizetype> describeCall(prefixes.size(), -1);
    for (qsizetype i = 0; i < prefixes.size(); ++i) {
        if (!actionPaths[i].isEmpty()) {
            describeCall[i] = calls.size();
            calls.append(methodCall(bus, actionPaths[i], actionsInterface, QStringLiteral("DescribeAll")));
        }
    }
    QList<qsizetype> startCall(models.size(), -1);
    for (qsizetype i = 0; i < models.size(); ++i) {
        if (!models[i].path.isEmpty()) {
            startCall[i] = calls.size();
            calls.append(
                methodCall(bus, models[i].path, menusInterface, QStringLiteral("Start"), groupList({0})));
            models[i].subscribed.append(0);
        }
    }
    const QList<QDBusMessage> first =
        callAllAndWait(connection, calls, within(deadline, limits_.callTimeout));

    ActionGroups actions;
    for (qsizetype i = 0; i < prefixes.size(); ++i) {
        if (describeCall[i] < 0) {
            continue;
        }
        const QDBusMessage& reply = first[describeCall[i]];
        if (std::optional<ActionDescriptions> described = parseDescribeAll(reply, limits_.maximumActions)) {
            actions.byPrefix.insert(prefixes[i], std::move(*described));
        } else if (dbus::isNoAnswer(reply)) {
            qCInfo(lcMenu, "%s did not describe its actions at %s in time", qUtf8Printable(bus),
                   qUtf8Printable(actionPaths[i]));
            return AXError::CannotComplete;  // which items run is not known
        }                                    // else no actions there: LibreOffice has no "app." object
    }

    qsizetype itemBudget = limits_.maximumItems;
    bool truncated = false;
    bool anyAnswered = false;
    for (qsizetype i = 0; i < models.size(); ++i) {
        if (startCall[i] < 0) {
            continue;
        }
        const QDBusMessage& reply = first[startCall[i]];
        ModelRead& model = models[i];
        model.answered = addStartReply(reply, model.menus, itemBudget, truncated);
        anyAnswered = anyAnswered || model.answered;
        if (!model.answered) {
            model.unanswered = dbus::isNoAnswer(reply);  // else refused: no such model
        }
    }
    if (!anyAnswered) {
        const bool timedOut =
            std::any_of(models.cbegin(), models.cend(), [](const ModelRead& m) { return m.unanswered; });
        return timedOut ? AXError::CannotComplete : AXError::NoValue;
    }

    const LevelsRead levels = readDeeperLevels(subscriptions, limits_, deadline, itemBudget, truncated);
    const bool incomplete = levels.incomplete || truncated;

    const auto objectOf = [&](const QString& prefix) -> const QString& {
        return prefix == prefixes[0] ? actionPaths[0] : actionPaths[1];
    };
    const HandleFactory handles = [&](const QString& prefix, const QString& action, const QVariant& target,
                                      const QStringList& openers) {
        // Only a boolean state opens a menu.
        QList<GtkActionElement::ActionAt> opening;
        for (const QString& opener : openers) {
            const QString openerPrefix = opener.section(QLatin1Char('.'), 0, 0);
            const QString name = opener.section(QLatin1Char('.'), 1);
            const ActionDescription described = actions.byPrefix.value(openerPrefix).value(name);
            if (prefixes.contains(openerPrefix) && described.stateful &&
                described.state.metaType() == QMetaType::fromType<bool>()) {
                opening.append({objectOf(openerPrefix), name});
            }
        }
        return std::make_shared<const GtkActionElement>(bus, objectOf(prefix), action, target, opening,
                                                        limits_.press);
    };
    bool cut = false;
    MenuTree tree;
    tree.filling = MenuFilling::Whole;
    if (models[0].answered) {
        QList<MenuNode> appMenu = buildNodes(models[0].menus, {0, 0}, actions, handles, limits_.tree, cut);
        if (!appMenu.isEmpty()) {
            // Where the desktop shows no application menu GTK puts it first in the menu bar, under the
            // application's name.
            MenuNode holder{MenuNode::Kind::Menu, app.localizedName.value_or(QStringLiteral("Application"))};
            holder.children = std::move(appMenu);
            tree.entries.append(std::move(holder));
        }
    }
    if (models[1].answered) {
        tree.entries +=
            menuBarEntries(buildNodes(models[1].menus, {0, 0}, actions, handles, limits_.tree, cut));
    }
    tree.incomplete = incomplete;
    qsizetype menuCount = 0;
    for (const ModelRead& model : models) {
        menuCount += model.menus.size();
    }
    qCDebug(lcMenu).nospace() << "GTK model at " << bus << ": " << menuCount << " menus in " << levels.groups
                              << " groups, " << levels.rounds << " rounds"
                              << (incomplete ? " (incomplete)" : "") << (cut ? " (cut)" : "");
    return tree;
}

}  // namespace cv

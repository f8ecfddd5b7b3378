#include "platform/linux/dbusmenu/DbusmenuSource.h"

#include "platform/linux/dbusmenu/DbusmenuCalls.h"
#include "platform/linux/dbusmenu/DbusmenuItem.h"
#include "platform/linux/dbusmenu/DbusmenuLayout.h"
#include "util/BlockingCall.h"
#include "util/Logging.h"

#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QMutex>
#include <QSet>

namespace cv {

using namespace dbusmenu;

DbusmenuSource::DbusmenuSource(TopWindowOf topWindowOf, Limits limits)
    : topWindowOf_(std::move(topWindowOf))
    , limits_(limits)
    , connectionName_(QStringLiteral("cindervault-dbusmenu")) {}

std::optional<QDBusConnection> DbusmenuSource::connection() const {
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    {
        QDBusConnection existing(connectionName_);
        if (existing.isConnected()) {
            return existing;
        }
    }
    QDBusConnection::disconnectFromBus(connectionName_);  // a dead connection of that name would come back
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_);
    if (!bus.isConnected()) {
        qCDebug(lcMenu) << "no session bus for dbusmenu reads:" << bus.lastError().message();
        return std::nullopt;
    }
    return bus;
}

RegistrarClient DbusmenuSource::registrar(QDBusConnection& bus) const {
    return RegistrarClient(bus, {limits_.callTimeout, limits_.maximumRegistrations});
}

std::variant<MenuTree, AXError> DbusmenuSource::readMenu(QDBusConnection& bus,
                                                         const MenuAddress& menu) const {
    const QDeadlineTimer deadline(limits_.readDeadline);
    bool cut = false;
    const auto readLayout = [&]() -> std::variant<dbusmenu::LayoutNode, AXError> {
        const QDBusMessage reply = blockingCall(bus,
                                                menuCall(menu.service, menu.path, QStringLiteral("GetLayout"),
                                                         {0, -1, dbusmenu::readProperties()}),
                                                within(deadline, limits_.callTimeout));
        if (!isAnswer(reply)) {
            return failureOf(reply);
        }
        if (reply.arguments().size() < 2) {
            return AXError::Failure;
        }
        dbusmenu::LayoutBudget budget{limits_.maximumDepth, limits_.maximumNodes};
        std::optional<dbusmenu::LayoutNode> layout = dbusmenu::readLayout(reply.arguments().at(1), budget);
        if (!layout) {
            return AXError::Failure;
        }
        cut = budget.nodesLeft <= 0;
        return std::move(*layout);
    };

    std::variant<dbusmenu::LayoutNode, AXError> first = readLayout();
    if (const AXError* error = std::get_if<AXError>(&first)) {
        return *error;
    }
    dbusmenu::LayoutNode layout = std::get<dbusmenu::LayoutNode>(std::move(first));
    bool incomplete = false;
    QSet<int> shown;
    for (int round = 0; round < limits_.maximumRounds; ++round) {
        QList<int> toShow;
        for (const int id : dbusmenu::openableSubmenus(layout, limits_.maximumSubmenus)) {
            if (!shown.contains(id)) {
                toShow.append(id);
            }
        }
        if (toShow.isEmpty()) {
            break;
        }
        if (deadline.hasExpired()) {
            incomplete = true;  // submenus left unshown: what they hold is not known
            break;
        }
        const QDBusMessage group =
            blockingCall(bus,
                         menuCall(menu.service, menu.path, QStringLiteral("AboutToShowGroup"),
                                  {QVariant::fromValue(toShow)}),
                         within(deadline, limits_.callTimeout));
        if (isUnknownMethod(group)) {
            QList<QDBusMessage> calls;
            for (const int id : std::as_const(toShow)) {
                calls.append(menuCall(menu.service, menu.path, QStringLiteral("AboutToShow"), {id}));
            }
            callTogether(bus, calls, within(deadline, limits_.callTimeout));
        }
        for (const int id : std::as_const(toShow)) {
            shown.insert(id);
        }
        std::variant<dbusmenu::LayoutNode, AXError> again = readLayout();
        if (std::holds_alternative<AXError>(again)) {
            incomplete = true;  // what showing filled is not known: the read before it stands
            break;
        }
        layout = std::get<dbusmenu::LayoutNode>(std::move(again));
    }

    MenuTree tree;
    const std::chrono::milliseconds itemTimeout = limits_.callTimeout;
    tree.entries = dbusmenu::menuEntries(layout, [&](const dbusmenu::LayoutNode& node, const QString& title) {
        return std::make_shared<dbusmenu::DbusmenuItem>(connectionName_, menu.service, menu.path, node.id,
                                                        title, itemTimeout);
    });
    tree.incomplete = incomplete || cut;
    // Submenus still empty once shown may be filled later, or only by a real opening: not known to be empty.
    const int empty = dbusmenu::emptySubmenus(layout, limits_.maximumSubmenus);
    tree.filling = empty > 0 ? MenuFilling::OnOpening : MenuFilling::Whole;
    qCDebug(lcMenu) << "dbusmenu" << menu.service << menu.path << ":" << tree.entries.size() << "entries,"
                    << shown.size() << "submenus shown," << empty << "still empty"
                    << (tree.incomplete ? "(incomplete)" : "");
    return tree;
}

std::variant<MenuTree, AXError> DbusmenuSource::readMenuTree(const RunningApplication& app) {
    if (!BlockingCall::permitted("a menu read over com.canonical.dbusmenu")) {
        return AXError::CannotComplete;
    }
    std::optional<QDBusConnection> bus = connection();
    if (!bus) {
        return AXError::NoValue;
    }
    const pid_t pid = app.processIdentifier;
    RegistrarClient registrar = this->registrar(*bus);
    QList<MenuAddress> tried;
    std::optional<std::variant<MenuTree, AXError>> first;
    // Reads a menu; true when it has entries (the read to return), else it is kept as the first failure.
    const auto read = [&](const MenuAddress& menu) {
        tried.append(menu);
        std::variant<MenuTree, AXError> result = readMenu(*bus, menu);
        const MenuTree* tree = std::get_if<MenuTree>(&result);
        if ((tree && !tree->entries.isEmpty()) || !first) {
            first = std::move(result);
        }
        return tree && !tree->entries.isEmpty();
    };
    // An application that did not answer costs one wait: its other menus are not tried.
    const auto notAnswering = [&] {
        return first && std::holds_alternative<AXError>(*first) &&
               std::get<AXError>(*first) == AXError::CannotComplete;
    };
    // The window the user sees on top first: its menus are the ones a global menu shows for the application.
    if (const std::optional<quint32> window = topWindowOf_ ? topWindowOf_(pid) : std::nullopt) {
        const std::variant<std::optional<MenuAddress>, AXError> own = registrar.menuOfWindow(pid, *window);
        if (const AXError* error = std::get_if<AXError>(&own)) {
            return *error;
        }
        if (const std::optional<MenuAddress>& menu = std::get<std::optional<MenuAddress>>(own);
            menu && (read(*menu) || notAnswering())) {
            return std::move(*first);
        }
    }
    const std::variant<QList<MenuAddress>, AXError> listed = registrar.listedMenusOf(pid);
    if (const AXError* error = std::get_if<AXError>(&listed)) {
        return first ? std::move(*first) : std::variant<MenuTree, AXError>(*error);
    }
    for (const MenuAddress& menu : std::get<QList<MenuAddress>>(listed)) {
        if (tried.size() >= limits_.maximumCandidates) {
            break;
        }
        if (!tried.contains(menu) && (read(menu) || notAnswering())) {
            return std::move(*first);
        }
    }
    return first ? std::move(*first) : std::variant<MenuTree, AXError>(AXError::NoValue);
}

QList<pid_t> DbusmenuSource::registeredProcesses() {
    if (!BlockingCall::permitted("the menu registrar's list")) {
        return {};
    }
    std::optional<QDBusConnection> bus = connection();
    return bus ? registrar(*bus).processes() : QList<pid_t>{};
}

}  // namespace cv

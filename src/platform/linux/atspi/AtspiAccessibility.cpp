#include "platform/linux/atspi/AtspiAccessibility.h"

#include "platform/linux/atspi/AtspiBus.h"
#include "platform/linux/atspi/AtspiElement.h"
#include "platform/linux/atspi/AtspiMenuTree.h"
#include "platform/linux/atspi/AtspiMessages.h"
#include "platform/linux/atspi/AtspiTypedMenuTree.h"
#include "platform/linux/atspi/AtspiWindowEvents.h"

#include "util/BlockingCall.h"
#include "util/Logging.h"
#include "util/Threads.h"

#include <QDBusPendingCall>
#include <QThread>

namespace cv {

using namespace atspi;

namespace {

constexpr std::chrono::milliseconds callTimeout{1500};
constexpr std::chrono::milliseconds readDeadline{2000};
// The first call of a read: an application that does not answer it is not read further.
constexpr std::chrono::milliseconds probeTimeout{1000};
// An application that just let a call time out is taken as not answering for this long, so that one read
// (naming the application, then reading it) waits on it once.
constexpr std::chrono::seconds silenceMemory{3};
// The echo of a press (see performAction) is awaited as long as a user may keep a dialog open.
constexpr int echoTimeoutMs = 24 * 3600 * 1000;
// How long an ordinary press keeps an application busy at most.
constexpr std::chrono::milliseconds pressSettleTime{250};

const CallPipeline::Limits pipelineLimits{callTimeout, 512};

const AtspiElement& atspiElement(const ElementRef& element) {
    return static_cast<const AtspiElement&>(*element);
}

AttributeRead success(AXValue value) {
    return {AXError::Success, std::move(value)};
}
AttributeRead failure(AXError error = AXError::Failure) {
    return {error, {}};
}

// One call, waited for with a short timeout; refused on the main thread.
QDBusMessage callNow(QDBusConnection& connection, const QDBusMessage& message,
                     std::chrono::milliseconds timeout = callTimeout) {
    return blockingCall(connection, message, timeout);
}

AXError errorOf(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ErrorMessage) {
        return AXError::Failure;
    }
    const QString name = reply.errorName();
    if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Timeout")) {
        return AXError::CannotComplete;
    }
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.UnknownObject")) {
        return AXError::InvalidElement;
    }
    return AXError::Failure;
}

AttributeRead shortcutAttribute(const std::optional<KeyBinding>& binding, AXAttribute attribute) {
    if (!binding) {
        return failure(AXError::NoValue);
    }
    switch (attribute) {
        case AXAttribute::MenuItemCmdModifiers:
            return success(binding->modifiers);
        case AXAttribute::MenuItemCmdChar:
            return binding->character.isEmpty() ? failure(AXError::NoValue) : success(binding->character);
        default:
            return binding->virtualKey ? success(qint64(*binding->virtualKey)) : failure(AXError::NoValue);
    }
}

}  // namespace

AtspiAccessibility::AtspiAccessibility(ReadMode mode, CallPipeline::Transport transport)
    : mode_(mode), transport_(transport) {
    registerTypes();
}

AtspiAccessibility::~AtspiAccessibility() {
    while (trustRefreshRunning_.load() || windowSubscriptionRunning_.load() || recheckRunning_.load()) {
        QThread::msleep(5);
    }
}

void AtspiAccessibility::followWindowActivations() {
    if (windowEvents_) {
        return;
    }
    windowEvents_ = std::make_unique<AtspiWindowEvents>(
        [this](const ObjectRef& window) { windowHistory_.activated(window); }, [](const ObjectRef&) {},
        [] {});
    windowSubscriptionRunning_ = true;
    AtspiWindowEvents* events = windowEvents_.get();
    // Connecting to the bus the first time waits on it: not on the main thread.
    runInBackground([this, events] {
        if (std::optional<QDBusConnection> bus = connection()) {
            events->subscribe(*bus);
        }
        windowSubscriptionRunning_ = false;
    });
}

std::optional<QDBusConnection> AtspiAccessibility::connection() {
    // Only worker threads talk to the bus: the main thread never waits on it.
    return AtspiBus::connection(QStringLiteral("cindervault-a11y-reader"));
}

bool AtspiAccessibility::isProcessTrusted() {
    if (!BlockingCall::onMainThread()) {
        const BusState state = checkBusState();
        lastBusState_ = int(state);
        busChecked_ = true;
        return state == BusState::Ready;
    }
    // The main thread is answered from the last check (none yet counts as not trusted) while a fresh one runs
    // in the background.
    if (!trustRefreshRunning_.exchange(true)) {
        runInBackground([this] {
            lastBusState_ = int(checkBusState());
            busChecked_ = true;
            trustRefreshRunning_ = false;
        });
    }
    return lastBusState_.load() == int(BusState::Ready);
}

void AtspiAccessibility::whenTrustKnown(QObject* context, std::function<void(bool trusted)> answer) {
    if (busChecked_.load() && lastBusState_.load() == int(BusState::Ready)) {
        answer(isProcessTrusted());
        return;
    }
    // Right after start nothing has been checked yet, and a bus found unusable may have been turned on
    // since (nothing polls it while the keyboard watch runs): "not trusted" from the last check would be a
    // guess (a first-run window opened on a desktop whose bus is fine).
    runInBackground([this, guard = QPointer<QObject>(context), answer = std::move(answer)]() mutable {
        const BusState state = checkBusState();
        lastBusState_ = int(state);
        busChecked_ = true;
        runOnMainThread(guard, [answer = std::move(answer), state] { answer(state == BusState::Ready); });
    });
}

AtspiAccessibility::BusState AtspiAccessibility::busState() {
    const BusState state = checkBusState();
    lastBusState_ = int(state);
    return state;
}

AtspiAccessibility::BusState AtspiAccessibility::checkBusState() {
    std::optional<QDBusConnection> bus = connection();
    if (!bus) {
        return BusState::Unreachable;
    }
    if (AtspiBus::isEnabled().value_or(false)) {
        return BusState::Ready;
    }
    // The registry alone answers this: no application is asked, so a busy one cannot slow the check.
    return registryApplications(*bus).isEmpty() ? BusState::NoApplications : BusState::Ready;
}

QList<ObjectRef> AtspiAccessibility::registryApplications(QDBusConnection& bus) {
    const ObjectRef root{registryService, QDBusObjectPath(rootPath)};
    QList<ObjectRef> applications =
        replyValue<QList<ObjectRef>>(callNow(bus, accessibleCall(root, QStringLiteral("GetChildren"))))
            .value_or(QList<ObjectRef>{});
    applications.removeIf([](const ObjectRef& ref) { return ref.isNull(); });
    return applications;
}

std::optional<QString> AtspiAccessibility::applicationName(pid_t pid) {
    std::optional<QDBusConnection> bus = connection();
    for (const RegisteredApplication& registered : registeredApplications(Names::Skip)) {
        if (registered.pid == pid && pid != 0 && bus) {
            if (pressInProgress(registered.ref.service) || recentlySilent(registered.ref.service)) {
                return std::nullopt;  // it would not answer now
            }
            const QDBusMessage reply =
                callNow(*bus, propertyCall(registered.ref, accessibleInterface, QStringLiteral("Name")),
                        probeTimeout);
            noteSilence(registered.ref.service, reply);
            const auto name = replyValue<QString>(reply);
            if (!name) {
                qCDebug(lcAccessibility, "pid %d gave no name: %s", int(pid),
                        qUtf8Printable(reply.errorMessage()));
            }
            return name && !name->isEmpty() ? name : std::nullopt;
        }
    }
    return std::nullopt;
}

void AtspiAccessibility::noteSilence(const QString& service, const QDBusMessage& reply) {
    QMutexLocker lock(&silenceMutex_);
    if (errorOf(reply) == AXError::CannotComplete && reply.type() == QDBusMessage::ErrorMessage) {
        silentUntil_.insert(service, QDeadlineTimer(silenceMemory));
    } else {
        silentUntil_.remove(service);
    }
}

bool AtspiAccessibility::recentlySilent(const QString& service) {
    QMutexLocker lock(&silenceMutex_);
    const auto it = silentUntil_.constFind(service);
    return it != silentUntil_.cend() && !it->hasExpired();
}

bool AtspiAccessibility::pressInProgress(const QString& service) {
    std::optional<PressEcho> press;
    {
        QMutexLocker lock(&pressesMutex_);
        const auto it = pressesInFlight_.constFind(service);
        if (it == pressesInFlight_.cend()) {
            return false;
        }
        press = *it;
    }
    const QDBusPendingCall& echo = press->echo;
    const QDeadlineTimer& settled = press->settled;
    // An ordinary press is done within moments: give the echo that long before calling the application busy.
    while (!echo.isFinished() && !settled.hasExpired()) {
        QThread::msleep(2);
    }
    if (echo.isFinished()) {
        QMutexLocker lock(&pressesMutex_);
        if (const auto it = pressesInFlight_.constFind(service);
            it != pressesInFlight_.cend() && it->echo.isFinished()) {
            pressesInFlight_.erase(it);
        }
        return false;
    }
    return true;
}

void AtspiAccessibility::requestTrust() {
    // Connecting to the session bus the first time waits on its daemon: not on the main thread.
    runInBackground([] { AtspiBus::enable(); });
}

QList<AtspiAccessibility::RegisteredApplication> AtspiAccessibility::registeredApplications(Names names) {
    std::optional<QDBusConnection> bus = connection();
    if (!bus) {
        return {};
    }
    QList<RegisteredApplication> applications;
    for (const ObjectRef& ref : registryApplications(*bus)) {
        applications.append({ref, 0, {}});
    }
    CallPipeline pipeline(*bus, pipelineLimits);
    for (RegisteredApplication& app : applications) {
        {
            QMutexLocker lock(&pidsMutex_);
            app.pid = pidByService_.value(app.ref.service, 0);
        }
        if (app.pid == 0) {
            pipeline.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                         QStringLiteral("/org/freedesktop/DBus"),
                                                         QStringLiteral("org.freedesktop.DBus"),
                                                         QStringLiteral("GetConnectionUnixProcessID"))
                              << app.ref.service,
                          [this, &app](const QDBusMessage& reply) {
                              app.pid = pid_t(replyValue<quint32>(reply).value_or(0));
                              QMutexLocker lock(&pidsMutex_);
                              pidByService_.insert(app.ref.service, app.pid);
                          });
        }
        if (names == Names::Read) {
            pipeline.call(propertyCall(app.ref, accessibleInterface, QStringLiteral("Name")),
                          [&app](const QDBusMessage& reply) {
                              app.name = replyValue<QString>(reply).value_or(QString());
                          });
        }
    }
    pipeline.run(QDeadlineTimer(readDeadline));
    return applications;
}

ElementRef AtspiAccessibility::applicationElement(pid_t pid) {
    // Process ids come from the bus daemon; the applications themselves are not asked (a busy one would
    // hold up every read).
    for (const RegisteredApplication& app : registeredApplications(Names::Skip)) {
        if (app.pid == pid && pid != 0) {
            return std::make_shared<AtspiElement>(AtspiElement::Kind::Application, app.ref, Toolkit::Other);
        }
    }
    return nullptr;
}

AttributeRead AtspiAccessibility::copyAttributeValue(const ElementRef& element, AXAttribute attribute) {
    if (!element) {
        return failure(AXError::InvalidElement);
    }
    const AtspiElement& target = atspiElement(element);
    if (target.kind == AtspiElement::Kind::Application) {
        return attribute == AXAttribute::MenuBar ? readMenuBar(element)
                                                 : failure(AXError::AttributeUnsupported);
    }
    if (target.node()) {
        return readFromTree(element, attribute);
    }
    return readLive(element, attribute);
}

AttributeRead AtspiAccessibility::readMenuBar(const ElementRef& application) {
    std::variant<std::shared_ptr<const atspi::MenuTree>, AXError> read = readWholeTree(application);
    if (const AXError* error = std::get_if<AXError>(&read)) {
        return failure(*error);
    }
    const std::shared_ptr<const atspi::MenuTree>& tree =
        std::get<std::shared_ptr<const atspi::MenuTree>>(read);
    auto menuBar =
        std::make_shared<AtspiElement>(AtspiElement::Kind::Object, tree->nodes.front().ref, tree->toolkit);
    menuBar->ownedTree = tree;
    menuBar->tree = tree;
    menuBar->index = 0;
    return success(ElementRef(menuBar));
}

std::optional<std::variant<cv::MenuTree, AXError>> AtspiAccessibility::readMenuTree(
    const ElementRef& application) {
    if (!application || atspiElement(application).kind != AtspiElement::Kind::Application) {
        return AXError::InvalidElement;
    }
    std::variant<std::shared_ptr<const atspi::MenuTree>, AXError> read = readWholeTree(application);
    if (const AXError* error = std::get_if<AXError>(&read)) {
        return *error;
    }
    return atspi::typedMenuTree(*std::get<std::shared_ptr<const atspi::MenuTree>>(read));
}

std::variant<std::shared_ptr<const atspi::MenuTree>, AXError> AtspiAccessibility::readWholeTree(
    const ElementRef& application) {
    std::optional<QDBusConnection> bus = connection();
    if (!bus) {
        return AXError::NotTrusted;
    }
    const ObjectRef& ref = atspiElement(application).ref;
    if (pressInProgress(ref.service)) {
        // Toolkits that run a pressed item inside the press (a modal dialog's loop among them) answer
        // nothing until it returns: no call is made to find that out again.
        qCInfo(lcAccessibility, "%s is still busy with a press: not read", qUtf8Printable(ref.service));
        return AXError::CannotComplete;
    }
    if (recentlySilent(ref.service)) {
        qCInfo(lcAccessibility, "%s did not answer a moment ago: not read", qUtf8Printable(ref.service));
        return AXError::CannotComplete;
    }
    // One short call first: an application that does not answer costs this one wait, not a read's worth.
    const QDBusMessage probe =
        callNow(*bus, propertyCall(ref, applicationInterface, QStringLiteral("ToolkitName")), probeTimeout);
    noteSilence(ref.service, probe);
    if (const AXError error = errorOf(probe);
        probe.type() == QDBusMessage::ErrorMessage &&
        (error == AXError::CannotComplete || error == AXError::InvalidElement)) {
        qCWarning(lcAccessibility, "%s does not answer: %s", qUtf8Printable(ref.service),
                  qUtf8Printable(probe.errorMessage()));
        return error;
    }
    const bool sequential = mode_ == ReadMode::Sequential;
    const bool pipelined = mode_ == ReadMode::Pipelined;
    MenuReadMemory::Read memory = pipelined ? readMemory_.of(ref.service) : MenuReadMemory::Read();
    AtspiMenuTreeReader reader(*bus, sequential ? CallPipeline::Limits{callTimeout, 1} : pipelineLimits,
                               pipelined, windowHistory_.recent(ref.service), pipelined ? &memory : nullptr,
                               transport_);
    const QDeadlineTimer deadline =
        sequential ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(readDeadline);
    // The probe's answer is the toolkit: the read does not ask again.
    const std::optional<QString> toolkitName = replyValue<QString>(probe);
    std::shared_ptr<const atspi::MenuTree> tree =
        reader.read(ref, toolkitName ? toolkitNamed(*toolkitName) : Toolkit::Other, deadline);
    if (!tree) {
        if (deadline.hasExpired()) {
            qCWarning(lcAccessibility, "%s did not show its menu bar in time", qUtf8Printable(ref.service));
            return AXError::CannotComplete;
        }
        return AXError::NoValue;
    }
    if (deadline.hasExpired()) {
        qCWarning(lcAccessibility, "%s answered only part of its menus in time", qUtf8Printable(ref.service));
    }
    if (pipelined && !tree->popovers) {
        readMemory_.keep(ref.service, memory);
        if (tree->bindingsKept > 0) {
            recheckKeyBindings(ref.service, std::move(memory.bindings));
        }
    }
    return tree;
}

void AtspiAccessibility::recheckKeyBindings(const QString& service, MenuReadMemory::Bindings bindings) {
    if (recheckRunning_.exchange(true)) {
        return;  // the next read that keeps bindings asks for them again
    }
    runInBackground([this, service, bindings = std::move(bindings)] {
        std::optional<QDBusConnection> bus = connection();
        if (bus && !pressInProgress(service) && !recentlySilent(service)) {
            MenuReadMemory::Bindings answers;
            CallPipeline pipeline(*bus, pipelineLimits);
            const qsizetype serviceLength = service.toUtf8().size();
            for (auto kept = bindings.cbegin(); kept != bindings.cend(); ++kept) {
                const QString path = QString::fromUtf8(kept.key().mid(serviceLength));
                pipeline.call(CallPipeline::methodCall(service, path, actionInterface,
                                                       QStringLiteral("GetKeyBinding"), {0}),
                              [&answers, key = kept.key(), name = kept->name](const QDBusMessage& reply) {
                                  if (const auto text = replyValue<QString>(reply)) {
                                      answers.insert(key, {name, *text});
                                  }
                              });
            }
            pipeline.run(QDeadlineTimer(readDeadline));
            int changed = 0;
            for (auto answer = answers.cbegin(); answer != answers.cend(); ++answer) {
                changed += bindings.value(answer.key()).text != answer->text ? 1 : 0;
            }
            if (changed > 0) {
                qCInfo(lcAccessibility, "%s changed %d shortcuts since they were read",
                       qUtf8Printable(service), changed);
            }
            readMemory_.revise(service, answers);
        }
        recheckRunning_ = false;
    });
}

AttributeRead AtspiAccessibility::readFromTree(const ElementRef& element, AXAttribute attribute) {
    const AtspiElement& target = atspiElement(element);
    const std::shared_ptr<const atspi::MenuTree> tree = target.tree.lock();
    if (!tree) {
        return readLive(element, attribute);
    }
    const atspi::MenuNode& node = tree->nodes[size_t(target.index)];
    switch (attribute) {
        case AXAttribute::Children: {
            if (!node.childrenRead) {
                return failure(AXError::CannotComplete);
            }
            QList<ElementRef> children;
            for (int childIndex : node.children) {
                auto child = std::make_shared<AtspiElement>(
                    AtspiElement::Kind::Object, tree->nodes[size_t(childIndex)].ref, tree->toolkit);
                child->tree = tree;
                child->index = childIndex;
                children.append(child);
            }
            return success(children);
        }
        case AXAttribute::Role:
            return node.role
                       ? success(roleName(*node.role, node.name.value_or(QString()), node.isChildlessMenu()))
                       : failure(AXError::CannotComplete);
        case AXAttribute::Title:
            return node.name ? success(*node.name) : failure(AXError::CannotComplete);
        case AXAttribute::Enabled:
            return node.states ? success(isEnabledState(*node.states)) : failure(AXError::CannotComplete);
        case AXAttribute::MenuItemCmdModifiers:
        case AXAttribute::MenuItemCmdChar:
        case AXAttribute::MenuItemCmdVirtualKey:
            return shortcutAttribute(node.binding, attribute);
        case AXAttribute::MenuFilling:
            return target.index == 0 ? success(qint64(menuFilling(tree->toolkit)))
                                     : failure(AXError::AttributeUnsupported);
        case AXAttribute::MenuBar:
            return failure(AXError::AttributeUnsupported);
    }
    return failure();
}

bool AtspiAccessibility::menusAboveEnabled(QDBusConnection& bus, const ObjectRef& element) {
    // Up to the menu bar: an item of a greyed submenu is sensitive itself, and toolkits run it when pressed.
    ObjectRef current = element;
    for (int level = 0; level < AtspiMenuTreeReader::maximumDepth; ++level) {
        const auto parent = replyValue<ObjectRef>(
            callNow(bus, propertyCall(current, accessibleInterface, QStringLiteral("Parent"))));
        if (!parent || parent->isNull()) {
            return true;
        }
        const auto role =
            replyValue<quint32>(callNow(bus, accessibleCall(*parent, QStringLiteral("GetRole"))));
        if (!role || (*role != Role::menu && *role != Role::menuItem)) {
            return true;  // a popup menu is no choice of the user's; the menu bar or a window ends the menus
        }
        const auto states =
            replyValue<QList<quint32>>(callNow(bus, accessibleCall(*parent, QStringLiteral("GetState"))));
        if (states && !isEnabledState(*states)) {
            return false;
        }
        current = *parent;
    }
    return true;
}

AttributeRead AtspiAccessibility::readLive(const ElementRef& element, AXAttribute attribute) {
    std::optional<QDBusConnection> bus = connection();
    if (!bus) {
        return failure(AXError::NotTrusted);
    }
    const AtspiElement& target = atspiElement(element);
    const auto read = [&](const QDBusMessage& call) { return callNow(*bus, call); };
    switch (attribute) {
        case AXAttribute::Enabled: {
            const QDBusMessage reply = read(accessibleCall(target.ref, QStringLiteral("GetState")));
            const auto states = replyValue<QList<quint32>>(reply);
            if (!states) {
                return failure(errorOf(reply));
            }
            return success(isEnabledState(*states) && menusAboveEnabled(*bus, target.ref));
        }
        case AXAttribute::Title: {
            const QDBusMessage reply =
                read(propertyCall(target.ref, accessibleInterface, QStringLiteral("Name")));
            const auto name = replyValue<QString>(reply);
            return name ? success(name->trimmed()) : failure(errorOf(reply));
        }
        case AXAttribute::Role: {
            const QDBusMessage roleReply = read(accessibleCall(target.ref, QStringLiteral("GetRole")));
            const auto role = replyValue<quint32>(roleReply);
            if (!role) {
                return failure(errorOf(roleReply));
            }
            const auto name = replyValue<QString>(
                read(propertyCall(target.ref, accessibleInterface, QStringLiteral("Name"))));
            return success(roleName(*role, name.value_or(QString()).trimmed()));
        }
        case AXAttribute::Children: {
            const QDBusMessage reply = read(accessibleCall(target.ref, QStringLiteral("GetChildren")));
            const auto refs = replyValue<QList<ObjectRef>>(reply);
            if (!refs) {
                return failure(errorOf(reply));
            }
            QList<ElementRef> children;
            for (const ObjectRef& ref : *refs) {
                if (!ref.isNull()) {
                    children.append(
                        std::make_shared<AtspiElement>(AtspiElement::Kind::Object, ref, target.toolkit));
                }
            }
            return success(children);
        }
        case AXAttribute::MenuItemCmdModifiers:
        case AXAttribute::MenuItemCmdChar:
        case AXAttribute::MenuItemCmdVirtualKey: {
            const auto binding = replyValue<QString>(
                read(CallPipeline::methodCall(target.ref.service, target.ref.path.path(), actionInterface,
                                              QStringLiteral("GetKeyBinding"), {0})));
            const auto title = copyAttributeValue(element, AXAttribute::Title);
            return shortcutAttribute(parseKeyBinding(binding.value_or(QString()), target.toolkit,
                                                     title.as<QString>() ? *title.as<QString>() : QString()),
                                     attribute);
        }
        case AXAttribute::MenuFilling:
        case AXAttribute::MenuBar:
            return failure(AXError::AttributeUnsupported);
    }
    return failure();
}

AXError AtspiAccessibility::performAction(const ElementRef& element, AXAction) {
    std::optional<QDBusConnection> bus = connection();
    if (!bus || !element) {
        return AXError::NotTrusted;
    }
    const AtspiElement& target = atspiElement(element);
    // Qt serves no bus of its own and is not asked (it is not known to take unfamiliar calls well); it runs a
    // pressed item's dialog outside its handling of the bus, so the accessibility bus serves it.
    if (target.toolkit != Toolkit::Qt) {
        const ObjectRef application{target.ref.service, QDBusObjectPath(rootPath)};
        if (const std::optional<AXError> pressed = peerPress_.press(*bus, application, target.ref)) {
            return *pressed;
        }
        qCWarning(lcAccessibility, "%s serves no bus of its own: pressed over the accessibility bus",
                  qUtf8Printable(target.ref.service));
    }
    // Not waited for: the answer means nothing (GTK sends it before it runs the item, true for insensitive
    // items too; Qt only once the item's work is done, a modal dialog closed).
    const QDBusMessage press = CallPipeline::methodCall(target.ref.service, target.ref.path.path(),
                                                        actionInterface, QStringLiteral("DoAction"), {0});
    if (!bus->send(press)) {
        qCWarning(lcAccessibility, "the press of %s could not be sent: %s",
                  qUtf8Printable(target.ref.path.path()), qUtf8Printable(bus->lastError().message()));
        return AXError::Failure;
    }
    // The bus daemon answers calls in the order they came: once it has answered one sent behind the press,
    // the press has left this process, which may end now (the command line does).
    callNow(*bus, QDBusMessage::createMethodCall(
                      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    // A GTK application runs the pressed item inside its handler of the press, and a modal dialog's loop with
    // it: it answers nothing until the dialog closes. A call sent right behind the press is answered only
    // then, so while that echo is out the application is known to be busy, and no read waits on it.
    const QDBusPendingCall echo =
        bus->asyncCall(accessibleCall(target.ref, QStringLiteral("GetRole")), echoTimeoutMs);
    QMutexLocker lock(&pressesMutex_);
    pressesInFlight_.insert(target.ref.service, PressEcho{echo, QDeadlineTimer(pressSettleTime)});
    return AXError::Success;
}

void AtspiAccessibility::finishPresses() {
    if (BlockingCall::permitted("waiting for presses")) {
        peerPress_.waitUntilReleased();
    }
}

}  // namespace cv

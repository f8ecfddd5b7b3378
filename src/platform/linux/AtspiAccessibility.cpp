#include "platform/linux/AtspiAccessibility.h"

#include "platform/linux/AtspiBus.h"
#include "platform/linux/AtspiElement.h"
#include "platform/linux/AtspiMenuTree.h"
#include "platform/linux/AtspiMessages.h"

#include "util/Threads.h"

#include <QCoreApplication>
#include <QThread>

namespace cv {

using namespace atspi;

namespace {

constexpr std::chrono::milliseconds callTimeout{1500};
constexpr std::chrono::milliseconds readDeadline{2000};

const CallPipeline::Limits pipelineLimits{callTimeout, 512};

bool onMainThread() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

const AtspiElement& atspiElement(const ElementRef& element) {
    return static_cast<const AtspiElement&>(*element);
}

AttributeRead success(AXValue value) {
    return {AXError::Success, std::move(value)};
}
AttributeRead failure(AXError error = AXError::Failure) {
    return {error, {}};
}

// One call, waited for with the short timeout.
QDBusMessage callNow(QDBusConnection& connection, const QDBusMessage& message) {
    return connection.call(message, QDBus::Block, int(callTimeout.count()));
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

AtspiAccessibility::AtspiAccessibility(ReadMode mode) : mode_(mode) {
    registerTypes();
}

AtspiAccessibility::~AtspiAccessibility() {
    while (trustRefreshRunning_.load()) {
        QThread::msleep(5);
    }
}

std::optional<QDBusConnection> AtspiAccessibility::connection() {
    return AtspiBus::connection(onMainThread() ? QStringLiteral("cindervault-a11y-main")
                                               : QStringLiteral("cindervault-a11y-reader"));
}

bool AtspiAccessibility::isProcessTrusted() {
    const int last = lastTrust_.load();
    if (!onMainThread() || last < 0) {
        const bool trusted = checkTrust();
        lastTrust_ = trusted;
        return trusted;
    }
    if (!trustRefreshRunning_.exchange(true)) {
        runInBackground([this] {
            lastTrust_ = checkTrust();
            trustRefreshRunning_ = false;
        });
    }
    return last == 1;
}

bool AtspiAccessibility::checkTrust() {
    std::optional<QDBusConnection> bus = connection();
    if (!bus) {
        return false;
    }
    if (AtspiBus::isEnabled().value_or(false)) {
        return true;
    }
    // The registry alone answers this: no application is asked, so a busy one cannot slow the check.
    return !registryApplications(*bus).isEmpty();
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
            const auto name = replyValue<QString>(
                callNow(*bus, propertyCall(registered.ref, accessibleInterface, QStringLiteral("Name"))));
            return name && !name->isEmpty() ? name : std::nullopt;
        }
    }
    return std::nullopt;
}

void AtspiAccessibility::requestTrust() {
    AtspiBus::enable();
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
    std::optional<QDBusConnection> bus = connection();
    if (!bus) {
        return failure(AXError::NotTrusted);
    }
    const bool sequential = mode_ == ReadMode::Sequential;
    AtspiMenuTreeReader reader(*bus, sequential ? CallPipeline::Limits{callTimeout, 1} : pipelineLimits,
                               mode_ == ReadMode::Pipelined);
    std::shared_ptr<const MenuTree> tree =
        reader.read(atspiElement(application).ref,
                    sequential ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(readDeadline));
    if (!tree) {
        return failure(AXError::NoValue);
    }
    auto menuBar =
        std::make_shared<AtspiElement>(AtspiElement::Kind::Object, tree->nodes.front().ref, tree->toolkit);
    menuBar->ownedTree = tree;
    menuBar->tree = tree;
    menuBar->index = 0;
    return success(ElementRef(menuBar));
}

AttributeRead AtspiAccessibility::readFromTree(const ElementRef& element, AXAttribute attribute) {
    const AtspiElement& target = atspiElement(element);
    const std::shared_ptr<const MenuTree> tree = target.tree.lock();
    if (!tree) {
        return readLive(element, attribute);
    }
    const MenuNode& node = tree->nodes[size_t(target.index)];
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
        case AXAttribute::MenuBar:
            return failure(AXError::AttributeUnsupported);
    }
    return failure();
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
            return states ? success(isEnabledState(*states)) : failure(errorOf(reply));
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
    // Sent without waiting: the answer means nothing (true for insensitive items too), and an application
    // that opens a modal dialog does not send it until the dialog closes.
    const QDBusMessage press = CallPipeline::methodCall(target.ref.service, target.ref.path.path(),
                                                        actionInterface, QStringLiteral("DoAction"), {0});
    return bus->send(press) ? AXError::Success : AXError::Failure;
}

}  // namespace cv

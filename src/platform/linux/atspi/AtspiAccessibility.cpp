#include "platform/linux/atspi/AtspiAccessibility.h"

#include "platform/linux/atspi/AtspiCalls.h"
#include "platform/linux/atspi/AtspiElement.h"
#include "platform/linux/atspi/AtspiElementReads.h"
#include "platform/linux/atspi/AtspiTypedMenuTree.h"
#include "platform/linux/atspi/AtspiWindowEvents.h"

#include "util/Threads.h"

#include <QThread>

namespace cv {

using namespace atspi;

namespace {

const AtspiElement& atspiElement(const ElementRef& element) {
    return static_cast<const AtspiElement&>(*element);
}

}  // namespace

AtspiAccessibility::AtspiAccessibility(ReadMode mode, CallPipeline::Transport transport)
    : menuBarRead_(mode, transport, busy_, windowHistory_) {
    registerTypes();
}

AtspiAccessibility::~AtspiAccessibility() {
    while (windowSubscriptionRunning_.load()) {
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
        if (std::optional<QDBusConnection> bus = readerConnection()) {
            events->subscribe(*bus);
        }
        windowSubscriptionRunning_ = false;
    });
}

ElementRef AtspiAccessibility::applicationElement(pid_t pid) {
    // Process ids come from the bus daemon; the applications themselves are not asked (a busy one would
    // hold up every read).
    for (const RegisteredApplication& app : registry_.registeredApplications(Names::Skip)) {
        if (app.pid == pid && pid != 0) {
            return std::make_shared<AtspiElement>(AtspiElement::Kind::Application, app.ref, Toolkit::Other);
        }
    }
    return nullptr;
}

AttributeRead AtspiAccessibility::copyAttributeValue(const ElementRef& element, AXAttribute attribute) {
    if (!element) {
        return attributeFailure(AXError::InvalidElement);
    }
    const AtspiElement& target = atspiElement(element);
    if (target.kind == AtspiElement::Kind::Application) {
        return attribute == AXAttribute::MenuBar ? readMenuBar(element)
                                                 : attributeFailure(AXError::AttributeUnsupported);
    }
    return readElementAttribute(target, attribute);
}

AttributeRead AtspiAccessibility::readMenuBar(const ElementRef& application) {
    std::variant<std::shared_ptr<const atspi::MenuTree>, AXError> read =
        menuBarRead_.read(atspiElement(application).ref);
    if (const AXError* error = std::get_if<AXError>(&read)) {
        return attributeFailure(*error);
    }
    const std::shared_ptr<const atspi::MenuTree>& tree =
        std::get<std::shared_ptr<const atspi::MenuTree>>(read);
    auto menuBar =
        std::make_shared<AtspiElement>(AtspiElement::Kind::Object, tree->nodes.front().ref, tree->toolkit);
    menuBar->ownedTree = tree;
    menuBar->tree = tree;
    menuBar->index = 0;
    return attributeValue(ElementRef(menuBar));
}

std::optional<std::variant<cv::MenuTree, AXError>> AtspiAccessibility::readMenuTree(
    const ElementRef& application) {
    if (!application || atspiElement(application).kind != AtspiElement::Kind::Application) {
        return AXError::InvalidElement;
    }
    std::variant<std::shared_ptr<const atspi::MenuTree>, AXError> read =
        menuBarRead_.read(atspiElement(application).ref);
    if (const AXError* error = std::get_if<AXError>(&read)) {
        return *error;
    }
    return atspi::typedMenuTree(*std::get<std::shared_ptr<const atspi::MenuTree>>(read));
}

AXError AtspiAccessibility::performAction(const ElementRef& element, AXAction) {
    if (!element) {
        return AXError::NotTrusted;
    }
    return presses_.press(atspiElement(element));
}

}  // namespace cv

#include "platform/linux/x11/X11Workspace.h"

#include "platform/linux/system/ApplicationIdentity.h"
#include "platform/linux/system/ApplicationNames.h"
#include "platform/linux/x11/X11FrontmostWatch.h"
#include "platform/linux/x11/X11Properties.h"
#include "platform/linux/x11/X11Windows.h"
#include "platform/linux/x11/XcbConnection.h"

#include <unistd.h>

namespace cv {

namespace {

// _NET_ACTIVE_WINDOW's source indication for a pager, which window managers obey without a user timestamp.
constexpr quint32 sourcePager = 2;

}  // namespace

X11Workspace::X11Workspace(const QByteArray& displayName)
    : connection_(XcbConnection::open(displayName)), names_(std::make_unique<ApplicationNames>()) {
    QObject::connect(names_.get(), &ApplicationNames::resolved, names_.get(),
                     [this](pid_t pid) { nameResolved(pid); });
    if (!connection_) {
        return;
    }
    windows_ = std::make_unique<X11Windows>(*connection_);
    watch_ = std::make_unique<X11FrontmostWatch>(*connection_, [this] { frontmostMayHaveChanged(); });
    // What is in front now is no change to report.
    if (const std::optional<RunningApplication> front = lookUpFrontmost()) {
        lastReported_ = front->processIdentifier;
    }
}

X11Workspace::~X11Workspace() = default;

std::optional<RunningApplication> X11Workspace::frontmostApplication() {
    std::optional<RunningApplication> front = lookUpFrontmost();
    if (watch_) {
        watch_->drainSoon();
    }
    return front;
}

std::optional<RunningApplication> X11Workspace::lookUpFrontmost() const {
    if (!windows_) {
        return std::nullopt;
    }
    const std::optional<X11ClientWindow> client = windows_->frontmostClient();
    if (!client) {
        return std::nullopt;
    }
    return applicationOf(*client);
}

std::optional<RunningApplication> X11Workspace::applicationWithProcess(pid_t pid, Naming naming) const {
    if (!windows_) {
        return std::nullopt;
    }
    const std::optional<X11ClientWindow> client = windows_->clientOf(pid);
    watch_->drainSoon();  // the replies may have queued events where the socket does not show them
    if (!client) {
        return std::nullopt;
    }
    return applicationOf(*client, naming);
}

RunningApplication X11Workspace::applicationOf(const X11ClientWindow& client, Naming naming) const {
    // This program is recognised by its process before anything is asked: its own accessibility adaptor is
    // served by its main thread, which may be the one asking.
    const std::optional<QString> name =
        client.processIdentifier == ::getpid() || naming == Naming::WindowsOnly
            ? std::nullopt
            : names_->nameOf(client.processIdentifier);
    // Earlier versions knew the application by its GTK id, else its window class: counts may be stored so.
    const std::optional<QString> former = applicationIdentifier(client.gtkApplicationId, client.wmClass);
    const std::optional<QString> identifier =
        applicationIdentifierOf(client.processIdentifier,
                                applicationIdentifier(client.gtkApplicationId, std::nullopt), client.wmClass);
    return RunningApplication{client.processIdentifier, name ? name : client.wmClass, identifier,
                              former && former != identifier ? QStringList{*former} : QStringList()};
}

void X11Workspace::activate(const RunningApplication& app) {
    if (!windows_) {
        return;
    }
    xcb_connection_t* x = connection_->get();
    const bool managed = windows_->windowManagerRunning();
    const std::optional<xcb_window_t> window = windows_->topWindowOf(app.processIdentifier, managed);
    if (window && managed) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = *window;
        message.type = connection_->atom(X11Atom::NetActiveWindow);
        message.data.data32[0] = sourcePager;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(x, 0, connection_->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    } else if (window) {
        xcb_set_input_focus(x, XCB_INPUT_FOCUS_PARENT, *window, XCB_CURRENT_TIME);
        const quint32 above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(x, *window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    xcb_flush(x);
    watch_->drainSoon();
}

void X11Workspace::setActivationObserver(std::function<void(const RunningApplication&)> observer) {
    observer_ = std::move(observer);
}

void X11Workspace::setNameForPid(NameForPid nameForPid) {
    names_->setLookup(std::move(nameForPid));
}

void X11Workspace::nameResolved(pid_t pid) {
    // The application in front has a name now: tell the observer again, so it takes the named one.
    if (pid == lastReported_ && observer_) {
        const std::optional<RunningApplication> front = lookUpFrontmost();
        watch_->drainSoon();
        if (front && front->processIdentifier == pid) {
            observer_(*front);
        }
    }
}

void X11Workspace::frontmostMayHaveChanged() {
    const std::optional<RunningApplication> front = lookUpFrontmost();
    if (!front || front->processIdentifier == lastReported_) {
        return;
    }
    lastReported_ = front->processIdentifier;
    if (observer_) {
        observer_(*front);
    }
}

}  // namespace cv

#pragma once

#include "platform/Accessibility.h"
#include "platform/linux/atspi/AtspiMenuTree.h"
#include "platform/linux/atspi/AtspiPeerPress.h"
#include "platform/linux/atspi/AtspiTypes.h"
#include "platform/linux/atspi/AtspiWindowHistory.h"
#include "platform/linux/atspi/MenuReadMemory.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>

#include <atomic>
#include <memory>

#include <optional>

namespace cv {

namespace atspi {
class AtspiWindowEvents;
}

// The accessibility interface over AT-SPI 2 on the accessibility bus. Every call is made off the main thread
// (the main thread is refused, see BlockingCall), on one shared QtDBus connection, but for a menu read's
// walk, which goes over the reading thread's own connection (see CallPipeline), with a short timeout: an
// application that does not answer (stopped, or busy in a modal dialog) costs a read one wait of about a
// second, and an application known to be busy with a press of ours costs none.
class AtspiAccessibility : public Accessibility {
public:
    enum class ReadMode {
        Pipelined,  // a menu tree is read in one go, every call in flight at once, using the toolkit's cache
        PipelinedWithoutCache,  // the same, asking every object for everything
        Sequential,  // the same calls one at a time, without a deadline (the baseline of measurements)
    };

    // `transport`: how a read's calls go (see CallPipeline); QtDBus is the baseline of measurements.
    explicit AtspiAccessibility(
        ReadMode mode = ReadMode::Pipelined,
        atspi::CallPipeline::Transport transport = atspi::CallPipeline::Transport::ThreadConnection);
    // Waits for a background trust check still running (bounded by the call timeouts).
    ~AtspiAccessibility() override;

    enum class BusState {
        Unreachable,     // no accessibility bus answers
        NoApplications,  // the bus answers, accessibility support is off and no application registered
        Ready,
    };

    // Whether the accessibility bus answers and either the desktop's accessibility support is on or some
    // application has registered anyway (GTK applications always do). Off the main thread the bus is asked
    // now; on the main thread, which must not wait on the bus, the answer is the last one (false before the
    // first check) and a fresh one is fetched in the background.
    bool isProcessTrusted() override;
    void whenTrustKnown(QObject* context, std::function<void(bool trusted)> answer) override;
    // The same check, with the reason when it fails. Blocks: not on the main thread.
    BusState busState();
    // Switches the desktop's accessibility support on: permanent and user-wide.
    void requestTrust() override;
    ElementRef applicationElement(pid_t pid) override;
    AttributeRead copyAttributeValue(const ElementRef& element, AXAttribute attribute) override;
    AXError performAction(const ElementRef& element, AXAction action) override;
    // The menu bar read in one go (see AtspiMenuTreeReader), as the typed tree (see typedMenuTree).
    std::optional<std::variant<MenuTree, AXError>> readMenuTree(const ElementRef& application) override;
    void finishPresses() override;
    bool pressesOutstanding() override { return peerPress_.holdingAny(); }

    struct RegisteredApplication {
        atspi::ObjectRef ref;
        pid_t pid = 0;
        QString name;
    };
    enum class Names { Read, Skip };
    // Every application registered on the bus, with its process (and its name unless skipped); empty when
    // the bus does not answer.
    QList<RegisteredApplication> registeredApplications(Names names = Names::Read);
    // The name the application of `pid` registered with; none when it is not registered or unnamed.
    std::optional<QString> applicationName(pid_t pid);

    // Follows which window of each application the user activates, so that a read while no window of it is
    // active (this program's panel in front) takes the menu bar of the one left last. Main thread; the
    // events are registered for in the background. The command line does without: applications then send
    // no window events on its account.
    void followWindowActivations();

private:
    BusState checkBusState();
    // Whether a press sent to the application `service` has not been answered yet.
    bool pressInProgress(const QString& service);
    // Whether the application `service` let a call time out moments ago; noted by noteSilence.
    bool recentlySilent(const QString& service);
    void noteSilence(const QString& service, const QDBusMessage& reply);
    QList<atspi::ObjectRef> registryApplications(QDBusConnection& bus);
    std::optional<QDBusConnection> connection();
    AttributeRead readMenuBar(const ElementRef& application);
    // The application's menu bar and everything below it, read in one go; the error of a read that got none.
    std::variant<std::shared_ptr<const atspi::MenuTree>, AXError> readWholeTree(
        const ElementRef& application);
    AttributeRead readLive(const ElementRef& element, AXAttribute attribute);
    // Whether every menu that `element` is in is enabled (an unanswered question counts as enabled).
    bool menusAboveEnabled(QDBusConnection& bus, const atspi::ObjectRef& element);
    AttributeRead readFromTree(const ElementRef& element, AXAttribute attribute);
    // Asks the application again, in the background, for the key bindings a read took from the memory, and
    // keeps the answers: a shortcut changed meanwhile shows from the next read on. One at a time; skipped
    // while the application is busy with a press or silent.
    void recheckKeyBindings(const QString& service, atspi::MenuReadMemory::Bindings bindings);

    const ReadMode mode_;
    const atspi::CallPipeline::Transport transport_;
    std::atomic<int> lastBusState_{int(BusState::Unreachable)};
    std::atomic<bool> trustRefreshRunning_{false};
    std::atomic<bool> busChecked_{
        false};  // lastBusState_ holds a check's answer, not the assumption before one
    std::atomic<bool> windowSubscriptionRunning_{false};
    std::atomic<bool> recheckRunning_{false};
    atspi::MenuReadMemory readMemory_;
    QMutex pressesMutex_;
    struct PressEcho {
        QDBusPendingCall echo;   // a call sent right behind the press: answered once the press is done
        QDeadlineTimer settled;  // until then the application may still be busy with an ordinary press
    };
    QHash<QString, PressEcho> pressesInFlight_;  // by application bus name
    QMutex silenceMutex_;
    QHash<QString, QDeadlineTimer> silentUntil_;  // by application bus name
    atspi::AtspiPeerPress peerPress_{QStringLiteral("cindervault-press")};
    atspi::AtspiWindowHistory windowHistory_;
    std::unique_ptr<atspi::AtspiWindowEvents> windowEvents_;  // main thread
    QMutex pidsMutex_;
    QHash<QString, pid_t> pidByService_;  // unique bus names are never reused
};

}  // namespace cv

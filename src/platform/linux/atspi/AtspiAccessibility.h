#pragma once

#include "platform/Accessibility.h"
#include "platform/linux/atspi/AtspiApplicationRegistry.h"
#include "platform/linux/atspi/AtspiBusyApplications.h"
#include "platform/linux/atspi/AtspiMenuBarRead.h"
#include "platform/linux/atspi/AtspiPresses.h"
#include "platform/linux/atspi/AtspiTrustCheck.h"
#include "platform/linux/atspi/AtspiWindowHistory.h"
#include "platform/linux/atspi/CallPipeline.h"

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
//
// It hands each call to the piece that does it: the trust check (AtspiTrustCheck), the registry of
// applications (AtspiApplicationRegistry), reads of an object's attributes (readElementAttribute), the menu
// bar read in one go (AtspiMenuBarRead), presses (AtspiPresses); they share what is known of applications
// that would not answer now (AtspiBusyApplications) and which windows the user activated
// (AtspiWindowHistory).
class AtspiAccessibility : public Accessibility {
public:
    using ReadMode = atspi::AtspiMenuBarRead::Mode;
    using BusState = atspi::AtspiTrustCheck::BusState;
    using RegisteredApplication = atspi::AtspiApplicationRegistry::RegisteredApplication;
    using Names = atspi::AtspiApplicationRegistry::Names;

    // `transport`: how a read's calls go (see CallPipeline); QtDBus is the baseline of measurements.
    explicit AtspiAccessibility(
        ReadMode mode = ReadMode::Pipelined,
        atspi::CallPipeline::Transport transport = atspi::CallPipeline::Transport::ThreadConnection);
    // Waits for background work still running (bounded by the call timeouts).
    ~AtspiAccessibility() override;

    // Whether the accessibility bus answers and either the desktop's accessibility support is on or some
    // application has registered anyway (GTK applications always do). Off the main thread the bus is asked
    // now; on the main thread, which must not wait on the bus, the answer is the last one (false before the
    // first check) and a fresh one is fetched in the background.
    bool isProcessTrusted() override { return trust_.isTrusted(); }
    void whenTrustKnown(QObject* context, std::function<void(bool trusted)> answer) override {
        trust_.whenKnown(context, std::move(answer));
    }
    // The same check, with the reason when it fails. Blocks: not on the main thread.
    BusState busState() { return trust_.busState(); }
    // Switches the desktop's accessibility support on: permanent and user-wide.
    void requestTrust() override { atspi::AtspiTrustCheck::requestTrust(); }
    ElementRef applicationElement(pid_t pid) override;
    AttributeRead copyAttributeValue(const ElementRef& element, AXAttribute attribute) override;
    AXError performAction(const ElementRef& element, AXAction action) override;
    // The menu bar read in one go (see AtspiMenuTreeReader), as the typed tree (see typedMenuTree).
    std::optional<std::variant<MenuTree, AXError>> readMenuTree(const ElementRef& application) override;
    void finishPresses() override { presses_.finish(); }
    bool pressesOutstanding() override { return presses_.outstanding(); }

    // Every application registered on the bus, with its process (and its name unless skipped); empty when
    // the bus does not answer.
    QList<RegisteredApplication> registeredApplications(Names names = Names::Read) {
        return registry_.registeredApplications(names);
    }
    // The name the application of `pid` registered with; none when it is not registered or unnamed.
    std::optional<QString> applicationName(pid_t pid) { return registry_.applicationName(pid); }

    // Follows which window of each application the user activates, so that a read while no window of it is
    // active (this program's panel in front) takes the menu bar of the one left last. Main thread; the
    // events are registered for in the background. The command line does without: applications then send
    // no window events on its account.
    void followWindowActivations();

private:
    AttributeRead readMenuBar(const ElementRef& application);

    // Declared before the pieces that use them, so that those (waiting for their background work) go first.
    atspi::AtspiBusyApplications busy_;
    atspi::AtspiWindowHistory windowHistory_;
    atspi::AtspiApplicationRegistry registry_{busy_};
    atspi::AtspiTrustCheck trust_;
    atspi::AtspiMenuBarRead menuBarRead_;
    atspi::AtspiPresses presses_{busy_};
    std::unique_ptr<atspi::AtspiWindowEvents> windowEvents_;  // main thread
    std::atomic<bool> windowSubscriptionRunning_{false};
};

}  // namespace cv

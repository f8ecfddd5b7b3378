#pragma once

#include "platform/Accessibility.h"
#include "platform/linux/AtspiTypes.h"

#include <QDBusConnection>
#include <QHash>
#include <QMutex>

#include <atomic>

#include <optional>

namespace cv {

// The accessibility interface over AT-SPI 2 on the accessibility bus. Reads made off the main thread share
// one connection, the main thread has its own; every call has a short timeout, so an application that does
// not answer (a modal dialog, a hang) costs at most about two seconds and never blocks for good.
class AtspiAccessibility : public Accessibility {
public:
    enum class ReadMode {
        Pipelined,  // a menu tree is read in one go, every call in flight at once, using the toolkit's cache
        PipelinedWithoutCache,  // the same, asking every object for everything
        Sequential,  // the same calls one at a time, without a deadline (the baseline of measurements)
    };

    explicit AtspiAccessibility(ReadMode mode = ReadMode::Pipelined);
    // Waits for a background trust check still running (bounded by the call timeouts).
    ~AtspiAccessibility() override;

    // Whether the accessibility bus answers and either the desktop's accessibility support is on or some
    // application has registered anyway (GTK applications always do). Off the main thread the bus is asked
    // now; on the main thread, which must not wait on the bus, the answer is the last one and a fresh one is
    // fetched in the background (only the very first call there waits).
    bool isProcessTrusted() override;
    // Switches the desktop's accessibility support on: permanent and user-wide.
    void requestTrust() override;
    ElementRef applicationElement(pid_t pid) override;
    AttributeRead copyAttributeValue(const ElementRef& element, AXAttribute attribute) override;
    AXError performAction(const ElementRef& element, AXAction action) override;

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

private:
    bool checkTrust();
    QList<atspi::ObjectRef> registryApplications(QDBusConnection& bus);
    std::optional<QDBusConnection> connection();
    AttributeRead readMenuBar(const ElementRef& application);
    AttributeRead readLive(const ElementRef& element, AXAttribute attribute);
    AttributeRead readFromTree(const ElementRef& element, AXAttribute attribute);

    const ReadMode mode_;
    std::atomic<int> lastTrust_{-1};  // -1 not known yet, else 0 or 1
    std::atomic<bool> trustRefreshRunning_{false};
    QMutex pidsMutex_;
    QHash<QString, pid_t> pidByService_;  // unique bus names are never reused
};

}  // namespace cv

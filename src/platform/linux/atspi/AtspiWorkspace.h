#pragma once

#include "platform/Workspace.h"
#include "platform/linux/atspi/AtspiTypes.h"

#include <QDBusConnection>
#include <QHash>
#include <QMutex>

#include <atomic>
#include <memory>

namespace cv {

namespace atspi {
class AtspiWindowEvents;
}

// The workspace as the accessibility bus shows it, for sessions where X11 cannot see the native
// applications (Wayland). The application in front is the registered application one of whose frames,
// windows or dialogs has the ACTIVE state, kept current by the bus's window activate and deactivate
// events. An application that has just registered may have activated its first window before it learned
// that the event is wanted, and not sent it: its windows are read a few times in the moments after it
// registered. Applications not on the accessibility bus are not seen.
//
// Off the main thread frontmostApplication asks the bus now. The main thread, which must not wait on the
// bus, is answered from the events: none until the first answer has come, asked in the background when
// the main thread first asks or an observer is set (which is also when the events are first registered
// for, so that the command line, which asks from a worker, makes applications send none). Construct and
// destroy on the main thread; the destructor waits for background work still running (bounded by the call
// timeouts).
class AtspiWorkspace : public Workspace {
public:
    AtspiWorkspace();
    ~AtspiWorkspace() override;
    AtspiWorkspace(const AtspiWorkspace&) = delete;
    AtspiWorkspace& operator=(const AtspiWorkspace&) = delete;

    std::optional<RunningApplication> frontmostApplication() override;
    // Does nothing: see the definition.
    void activate(const RunningApplication& app) override;
    void setActivationObserver(std::function<void(const RunningApplication&)> observer) override;
    // Asks for the first answer and registers for the events now, ahead of the first use. Main thread.
    void startWatching();

private:
    static std::optional<QDBusConnection> connection();
    // The application under `service`, from the cache or asked. Blocks: not on the main thread.
    std::optional<RunningApplication> applicationOf(QDBusConnection& bus, const QString& service);
    std::optional<RunningApplication> cachedApplication(const QString& service);
    template <typename Work>
    void inBackground(Work&& work);

    // Main thread.
    void windowActivated(const atspi::ObjectRef& window);
    void windowDeactivated(const atspi::ObjectRef& window);
    void applicationAdded();
    // Reads the window in front in the background (listening to the events first, once) and takes it
    // unless an event came meanwhile.
    void scanInBackground();
    void settle(const std::optional<atspi::ObjectRef>& window, const std::optional<RunningApplication>& app);

    std::unique_ptr<atspi::AtspiWindowEvents> events_;  // lives on the main thread; guards queued results
    std::atomic<int> running_{0};
    std::atomic<bool> subscribed_{false};

    QMutex cacheMutex_;
    QHash<QString, RunningApplication> applications_;  // by unique bus name, which is never reused

    // Main thread only.
    std::function<void(const RunningApplication&)> observer_;
    std::optional<atspi::ObjectRef> activeWindow_;
    std::optional<RunningApplication> front_;
    bool watching_ = false;
    quint64 generation_ = 0;  // counts the events; an answer asked before the latest one is dropped
    pid_t lastReported_ = 0;
};

}  // namespace cv

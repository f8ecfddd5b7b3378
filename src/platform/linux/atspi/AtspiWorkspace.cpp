#include "platform/linux/atspi/AtspiWorkspace.h"

#include "platform/linux/atspi/AtspiBus.h"
#include "platform/linux/atspi/AtspiFrontmost.h"
#include "platform/linux/atspi/AtspiWindowEvents.h"

#include "util/BlockingCall.h"
#include "util/Logging.h"
#include "util/Threads.h"

#include <QThread>
#include <QTimer>

namespace cv {

using namespace atspi;

AtspiWorkspace::AtspiWorkspace()
    : events_(std::make_unique<AtspiWindowEvents>(
          [this](const ObjectRef& window) { windowActivated(window); },
          [this](const ObjectRef& window) { windowDeactivated(window); }, [this] { applicationAdded(); })) {}

AtspiWorkspace::~AtspiWorkspace() {
    while (running_.load() > 0) {
        QThread::msleep(5);
    }
}

template <typename Work>
void AtspiWorkspace::inBackground(Work&& work) {
    ++running_;
    runInBackground([this, work = std::forward<Work>(work)]() mutable {
        work();
        --running_;
    });
}

std::optional<QDBusConnection> AtspiWorkspace::connection() {
    return AtspiBus::connection(QStringLiteral("cindervault-a11y-workspace"));
}

std::optional<RunningApplication> AtspiWorkspace::frontmostApplication() {
    if (BlockingCall::onMainThread()) {
        startWatching();
        return front_;
    }
    std::optional<QDBusConnection> bus = connection();
    if (!bus) {
        return std::nullopt;
    }
    const std::optional<ObjectRef> window = activeWindow(*bus);
    return window ? applicationOf(*bus, window->service) : std::nullopt;
}

std::optional<RunningApplication> AtspiWorkspace::cachedApplication(const QString& service) {
    QMutexLocker lock(&cacheMutex_);
    const auto it = applications_.constFind(service);
    return it == applications_.cend() ? std::nullopt : std::optional(*it);
}

std::optional<RunningApplication> AtspiWorkspace::applicationOf(QDBusConnection& bus,
                                                                const QString& service) {
    if (std::optional<RunningApplication> known = cachedApplication(service)) {
        return known;
    }
    const std::optional<RunningApplication> app = describeApplication(bus, service);
    if (app) {
        QMutexLocker lock(&cacheMutex_);
        applications_.insert(service, *app);
    }
    return app;
}

void AtspiWorkspace::activate(const RunningApplication& app) {
    // A Wayland compositor lets no client raise or focus another client's window: the user's own switch
    // (or the compositor's focus rules once our window closes) brings the application back.
    qCDebug(lcAccessibility, "cannot bring pid %d to the front here", int(app.processIdentifier));
}

void AtspiWorkspace::setActivationObserver(std::function<void(const RunningApplication&)> observer) {
    observer_ = std::move(observer);
    startWatching();
}

void AtspiWorkspace::startWatching() {
    if (!watching_) {
        watching_ = true;
        scanInBackground();
    }
}

void AtspiWorkspace::scanInBackground() {
    const quint64 generation = generation_;
    inBackground([this, generation] {
        std::optional<QDBusConnection> bus = connection();
        if (!bus) {
            qCWarning(lcAccessibility, "the accessibility bus cannot be reached: no application is in front");
            return;
        }
        // Listening first: an activation from now on is seen, and wins over the answer read below.
        if (!subscribed_.exchange(true)) {
            events_->subscribe(*bus);
        }
        const std::optional<ObjectRef> window = activeWindow(*bus);
        const std::optional<RunningApplication> app =
            window ? applicationOf(*bus, window->service) : std::nullopt;
        runOnMainThread(QPointer<QObject>(events_.get()), [this, generation, window, app] {
            if (app && generation == generation_) {
                settle(window, app);
            }
        });
    });
}

void AtspiWorkspace::applicationAdded() {
    for (const int delayMs : {0, 250, 1000}) {
        QTimer::singleShot(delayMs, events_.get(), [this] { scanInBackground(); });
    }
}

void AtspiWorkspace::windowActivated(const ObjectRef& window) {
    const quint64 generation = ++generation_;
    activeWindow_ = window;
    if (const std::optional<RunningApplication> known = cachedApplication(window.service)) {
        settle(window, known);
        return;
    }
    inBackground([this, generation, window] {
        std::optional<QDBusConnection> bus = connection();
        const std::optional<RunningApplication> app =
            bus ? applicationOf(*bus, window.service) : std::nullopt;
        runOnMainThread(QPointer<QObject>(events_.get()), [this, generation, window, app] {
            if (generation == generation_) {
                settle(window, app);
            }
        });
    });
}

void AtspiWorkspace::windowDeactivated(const ObjectRef& window) {
    // Another window's activation may have come first: only the window in front leaves it.
    if (activeWindow_ && *activeWindow_ == window) {
        ++generation_;
        settle(std::nullopt, std::nullopt);
    }
}

void AtspiWorkspace::settle(const std::optional<ObjectRef>& window,
                            const std::optional<RunningApplication>& app) {
    activeWindow_ = window;
    front_ = app;
    if (!app || app->processIdentifier == lastReported_) {
        return;
    }
    lastReported_ = app->processIdentifier;
    qCDebug(lcAccessibility, "in front: %s (pid %d)", qUtf8Printable(app->localizedName.value_or(QString())),
            int(app->processIdentifier));
    if (observer_) {
        observer_(*app);
    }
}

}  // namespace cv

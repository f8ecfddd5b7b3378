#include "startup/LinuxBackends.h"

#include "platform/linux/system/ApplicationIdentity.h"
#include "platform/linux/system/ProcessNames.h"

#include <QEventLoop>

namespace cv {

namespace {

// Far longer than any writer holds the lock; a lock left by a writer that is gone is free well before.
constexpr std::chrono::seconds preferenceFlushWait{5};

}  // namespace

QList<cli::ApplicationCandidate> LinuxBackends::readableApplications(cli::CliServices::Naming naming) {
    const auto names = naming == cli::CliServices::Naming::AskEach ? AtspiAccessibility::Names::Read
                                                                   : AtspiAccessibility::Names::Skip;
    QList<cli::ApplicationCandidate> candidates;
    for (const auto& registered : accessibility.registeredApplications(names)) {
        cli::ApplicationCandidate candidate{
            x11Workspace.applicationWithProcess(registered.pid, X11Workspace::Naming::WindowsOnly)
                .value_or(RunningApplication{
                    registered.pid, {}, applicationIdentifierOf(registered.pid, std::nullopt, std::nullopt)}),
            processNames(registered.pid)};
        // The window class names the application when nothing else does; it is matched either way.
        if (candidate.app.localizedName) {
            candidate.otherNames.append(*candidate.app.localizedName);
        }
        if (!registered.name.isEmpty()) {
            candidate.app.localizedName = registered.name;
        }
        candidates.append(candidate);
    }
    return candidates;
}

RunningApplication LinuxBackends::namedApplication(pid_t pid) {
    if (std::optional<RunningApplication> app = x11Workspace.applicationWithProcess(pid)) {
        return *app;
    }
    // No window of its own on this display: the bus names it, else its process does.
    std::optional<QString> name = accessibility.applicationName(pid);
    if (!name) {
        const QStringList processes = processNames(pid);
        name = processes.isEmpty() ? std::nullopt : std::optional(processes.first());
    }
    return RunningApplication{pid, name, applicationIdentifierOf(pid, std::nullopt, std::nullopt)};
}

QString LinuxBackends::unavailableReason() {
    switch (accessibility.busState()) {
        case AtspiAccessibility::BusState::Unreachable:
            return QStringLiteral("the accessibility bus is not available");
        case AtspiAccessibility::BusState::NoApplications:
            return QStringLiteral(
                "no application is registered on the accessibility bus, and accessibility support is off");
        case AtspiAccessibility::BusState::Ready:
            break;
    }
    return QStringLiteral("the accessibility bus is not usable");
}

std::optional<QString> LinuxBackends::savePreferences() {
    QEventLoop loop;
    QObject::connect(&store, &JsonPreferenceStore::flushEnded, &loop, &QEventLoop::quit);
    store.flush(preferenceFlushWait);
    loop.exec();
    return store.unsavedReason();
}

bool LinuxBackends::inWaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace cv

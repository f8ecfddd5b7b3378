#include "startup/LinuxBackends.h"

#include "platform/linux/system/ApplicationIdentity.h"
#include "platform/linux/system/ProcessNames.h"

#include <QEventLoop>

#include <algorithm>
#include <memory>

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
    // An application whose menus the registrar lists is readable too, though it is not on the bus (the
    // desktop's accessibility switched off, say): named by its windows and processes alone.
    for (const pid_t pid : dbusmenu.registeredProcesses()) {
        if (std::any_of(candidates.begin(), candidates.end(), [pid](const cli::ApplicationCandidate& c) {
                return c.app.processIdentifier == pid;
            })) {
            continue;
        }
        cli::ApplicationCandidate candidate{
            x11Workspace.applicationWithProcess(pid, X11Workspace::Naming::WindowsOnly)
                .value_or(
                    RunningApplication{pid, {}, applicationIdentifierOf(pid, std::nullopt, std::nullopt)}),
            processNames(pid)};
        if (candidate.app.localizedName) {
            candidate.otherNames.append(*candidate.app.localizedName);
        }
        if (!candidate.app.localizedName && !candidate.otherNames.isEmpty()) {
            candidate.app.localizedName = candidate.otherNames.first();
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

void LinuxBackends::savePreferences(std::function<void(const std::optional<QString>& unsaved)> done) {
    auto ended = std::make_shared<QMetaObject::Connection>();
    *ended = QObject::connect(&store, &JsonPreferenceStore::flushEnded, &store, [this, ended, done] {
        QObject::disconnect(*ended);
        done(store.unsavedReason());
    });
    store.flush(preferenceFlushWait);
}

std::optional<QString> LinuxBackends::savePreferences() {
    QEventLoop loop;
    std::optional<QString> result;
    savePreferences([&loop, &result](const std::optional<QString>& unsaved) {
        result = unsaved;
        loop.quit();
    });
    loop.exec();
    return result;
}

bool LinuxBackends::inWaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace cv

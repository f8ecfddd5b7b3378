// The cindervault program: with a command, the command line; without one, the resident program.
#include "cli/CliCommands.h"
#include "cli/CliOptions.h"
#include "panel/SearchPanel.h"
#include "startup/DesktopSession.h"
#include "startup/DisplayCheck.h"
#include "startup/Doctor.h"
#include "startup/LinuxBackends.h"
#include "startup/ResidentProgram.h"
#include "startup/ToggleCommand.h"
#include "util/Logging.h"
#include "util/Threads.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdio>
#include <future>

using namespace cv;

namespace {

// Runs `work` on a worker thread while the main thread keeps its event loop; returns work's exit status.
int runOffMainThread(QCoreApplication& application, std::function<int()> work) {
    QPointer<QCoreApplication> guard(&application);
    runInBackground([guard, work = std::move(work)] {
        const int code = work();
        runOnMainThread(guard, [code] { QCoreApplication::exit(code); });
    });
    const int code = QCoreApplication::exec();
    backgroundPool().waitForDone();
    return code;
}

// In a Wayland session the panel is an XWayland window where XWayland is there (it can then stay on top and
// take the keyboard), else a native one; chosen before the application object, and only when the user did
// not choose a platform.
void chooseResidentQtPlatform() {
    const DesktopSession session = DesktopSession::fromEnvironment();
    if (const std::optional<QByteArray> platform = session.residentQtPlatform()) {
        qputenv("QT_QPA_PLATFORM", *platform);
        qCInfo(lcApp, "Wayland session: the panel uses Qt's %s platform", platform->constData());
    }
    if (session.windowsUnderXWayland()) {
        // Measured in Weston: a new tool window does not get the keyboard away from a Wayland client.
        SearchPanel::setWindowType(Qt::Dialog);
    }
    if (session.isWayland()) {
        qCInfo(lcApp,
               "Wayland session: the double tap is seen only in X11 applications; bind "
               "'cindervault toggle' to a key (cindervault doctor says how)");
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const auto parsed = cli::parseOptions(arguments);
    if (const auto* usage = std::get_if<cli::UsageError>(&parsed)) {
        QTextStream(stderr) << "cindervault: " << usage->message << "\nTry 'cindervault --help'.\n";
        return cli::ExitCode::usageError;
    }
    const cli::Options& options = std::get<cli::Options>(parsed);
    if (options.command == cli::Command::Resident) {
        if (const std::optional<QString> missing = missingDisplay()) {
            QTextStream(stderr) << "cindervault: " << *missing
                                << " (the resident program needs the desktop session; the commands do not)\n";
            return cli::ExitCode::noDisplay;
        }
        chooseResidentQtPlatform();
        return runResidentProgram(argc, argv);  // it makes its own application object, the widget one
    }

    QCoreApplication application(argc, argv);
    // A command says what went wrong in one line of its own; the areas' log lines show only when asked for
    // with QT_LOGGING_RULES (which takes precedence over this).
    QLoggingCategory::setFilterRules(QStringLiteral("cindervault.*.warning=false\ncindervault.*.info=false"));
    QCoreApplication::setApplicationName(QStringLiteral("cindervault"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CINDERVAULT_VERSION));
    QTextStream out(stdout);
    QTextStream err(stderr);

    switch (options.command) {
        case cli::Command::Help:
            out << cli::usageText();
            return cli::ExitCode::success;
        case cli::Command::Version:
            out << "cindervault " << QCoreApplication::applicationVersion() << '\n';
            return cli::ExitCode::success;
        case cli::Command::Toggle:
            return runToggleCommand(err);
        default:
            break;
    }

    LinuxBackends backends;
    int code = cli::ExitCode::success;
    if (options.command == cli::Command::Doctor) {
        const QString toggle = DesktopSession::commandLine(QStringLiteral("toggle"));
        code = runOffMainThread(application, [&out, &backends, &toggle] {
            const int code =
                Doctor::run(out, backends.accessibility, DesktopSession::fromEnvironment(), toggle);
            out.flush();
            return code;
        });
    } else {
        const auto onMain = [&application](const std::function<void()>& work) {
            QMetaObject::invokeMethod(&application, work, Qt::BlockingQueuedConnection);
        };
        cli::CliServices services{
            backends.accessibility,
            backends.workspace,
            backends.menus,
            backends.usage,
            [&backends](cli::CliServices::Naming naming) { return backends.readableApplications(naming); },
            [&backends](pid_t pid) { return backends.namedApplication(pid); },
            [&backends] { return backends.unavailableReason(); },
            onMain,
            [&backends] {
                // Started, not waited for, on the main thread: a loop of its own there, inside the handling
                // of a call from this thread, would miss the store's answers.
                std::promise<std::optional<QString>> saved;
                QMetaObject::invokeMethod(
                    &backends.store,
                    [&backends, &saved] {
                        backends.savePreferences(
                            [&saved](const std::optional<QString>& unsaved) { saved.set_value(unsaved); });
                    },
                    Qt::QueuedConnection);
                return saved.get_future().get();
            },
        };
        code = runOffMainThread(application, [&] {
            const int code = cli::runCommand(options, services, out, err);
            out.flush();
            err.flush();
            return code;
        });
    }
    // The log is off here: what became of the user's file is said in lines of the command's own.
    for (const QString& notice : backends.store.takeNotices()) {
        err << "cindervault: " << notice << '\n';
    }
    err.flush();
    return code;
}

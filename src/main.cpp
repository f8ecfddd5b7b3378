// The cindervault program: with a command, the command line; without one, the resident program.
#include "LinuxBackends.h"
#include "ResidentProgram.h"
#include "cli/CliCommands.h"
#include "cli/CliOptions.h"
#include "cli/Doctor.h"
#include "util/Threads.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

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
        return runResidentProgram(argc, argv);  // it makes its own application object, the widget one
    }

    QCoreApplication application(argc, argv);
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
        case cli::Command::Doctor:
            return runOffMainThread(application, [&out] {
                const int code = cli::Doctor::run(out);
                out.flush();
                return code;
            });
        default:
            break;
    }

    LinuxBackends backends;
    AtspiAccessibility& accessibility = backends.accessibility;
    X11Workspace& workspace = backends.workspace;
    cli::CliServices services{
        accessibility,
        workspace,
        backends.menus,
        backends.usage,
        [&accessibility, &workspace] {
            QList<RunningApplication> applications;
            for (const auto& registered : accessibility.registeredApplications()) {
                RunningApplication app = workspace.applicationWithProcess(registered.pid)
                                             .value_or(RunningApplication{registered.pid, {}, {}});
                if (!registered.name.isEmpty()) {
                    app.localizedName = registered.name;
                }
                applications.append(app);
            }
            return applications;
        },
        [&application](const std::function<void()>& work) {
            QMetaObject::invokeMethod(&application, work, Qt::BlockingQueuedConnection);
        },
    };
    return runOffMainThread(application, [&] {
        const int code = cli::runCommand(options, services, out, err);
        out.flush();
        err.flush();
        return code;
    });
}

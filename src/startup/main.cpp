// The cindervault program: with a command, the command line; without one, the resident program.
#include "cli/CliCommands.h"
#include "cli/CliOptions.h"
#include "startup/Doctor.h"
#include "startup/LinuxBackends.h"
#include "startup/ResidentProgram.h"
#include "util/Threads.h"

#include <QCoreApplication>
#include <QLoggingCategory>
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
        default:
            break;
    }

    LinuxBackends backends;
    if (options.command == cli::Command::Doctor) {
        return runOffMainThread(application, [&out, &backends] {
            const int code = Doctor::run(out, backends.accessibility);
            out.flush();
            return code;
        });
    }
    cli::CliServices services{
        backends.accessibility,
        backends.workspace,
        backends.menus,
        backends.usage,
        [&backends](cli::CliServices::Naming naming) { return backends.readableApplications(naming); },
        [&backends](pid_t pid) { return backends.namedApplication(pid); },
        [&backends] { return backends.unavailableReason(); },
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

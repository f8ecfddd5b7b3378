#include "support/LaunchedApplication.h"

#include "support/ShellOutput.h"

#include <QTest>

#include <csignal>

namespace cv::testing {

LaunchedApplication::LaunchedApplication(const QString& program, const QStringList& arguments,
                                         const QProcessEnvironment& environment) {
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(program, arguments);
    process_.waitForStarted(5000);
}

LaunchedApplication::~LaunchedApplication() {
    if (process_.state() == QProcess::NotRunning) {
        return;
    }
    ::kill(pid_t(process_.processId()), SIGCONT);  // a test may have stopped it
    process_.terminate();
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

bool LaunchedApplication::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    return QTest::qWaitFor(condition, int(timeout.count()));
}

bool LaunchedApplication::runToEnd(const QString& program, const QStringList& arguments,
                                   std::chrono::milliseconds timeout) {
    QProcess command;
    command.start(program, arguments);
    const bool ended = waitFor([&command] { return command.state() == QProcess::NotRunning; }, timeout);
    if (!ended) {
        command.kill();
        command.waitForFinished(3000);
    }
    return ended && command.exitStatus() == QProcess::NormalExit && command.exitCode() == 0;
}

bool LaunchedApplication::xdotool(const QString& arguments) {
    const bool done =
        runToEnd(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("xdotool ") + arguments});
    if (!done) {
        qWarning("xdotool %s failed", qPrintable(arguments));
    }
    return done;
}

bool LaunchedApplication::waitUntilReady() {
    if (!waitFor([this] { return process_.canReadLine(); })) {
        qWarning("%s printed no line", qPrintable(process_.program()));
        return false;
    }
    const QByteArray line = process_.readLine().trimmed();
    if (line != "ready") {
        qWarning("%s printed \"%s\", not \"ready\"", qPrintable(process_.program()), line.constData());
        return false;
    }
    return true;
}

bool LaunchedApplication::bringToFront() {
    activateWindowOf(pid());
    return waitFor([&] { return activeWindowPid() == QString::number(pid()); });
}

}  // namespace cv::testing

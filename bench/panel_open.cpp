// How fast the panel answers the gesture, through the whole product: the real resident program (on the
// accessibility bus itself, as on every desktop with accessibility support on), the real gesture typed with
// xdotool, a real GTK application with about 500 menu items in front (geany), the workspace with its name
// lookups. Measured from the gesture recognised (the double tap handed to the main thread) to the list
// painted, on the monotonic clock that both processes share, from the resident's own log lines; next to
// the menu read alone, made in this process the way the panel makes it.
// Run inside a desktop session: scripts/headless-session build/release/bench/bench_panel_open
// Environment: CINDERVAULT_BENCH_APP (default geany), CINDERVAULT_BENCH_OPENINGS (default 10).
#include "menu/AccessibilityService.h"
#include "platform/linux/atspi/AtspiAccessibility.h"
#include "platform/linux/x11/X11Workspace.h"
#include "platform/qt/SystemClock.h"
#include "support/ObservedProgram.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <future>
#include <vector>

using namespace cv;

namespace {

QString shell(const QString& command) {
    QProcess process;
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool waitUntil(const std::function<bool()>& condition, int seconds = 20) {
    QDeadlineTimer deadline(std::chrono::seconds{seconds});
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}
double maximum(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QString appName = qEnvironmentVariable("CINDERVAULT_BENCH_APP", QStringLiteral("geany"));
    const int openings = qEnvironmentVariableIntValue("CINDERVAULT_BENCH_OPENINGS") > 0
                             ? qEnvironmentVariableIntValue("CINDERVAULT_BENCH_OPENINGS")
                             : 10;
    const QString cli = QStringLiteral(CINDERVAULT_CLI_PATH);

    QProcess target;
    target.start(appName, QStringList{});
    if (!target.waitForStarted(5000)) {
        std::fprintf(stderr, "bench_panel_open: cannot start %s\n", qPrintable(appName));
        return 1;
    }
    const pid_t pid = pid_t(target.processId());
    // Ready once its whole menu bar reads.
    int items = 0;
    waitUntil([&] {
        const int now =
            int(shell(QStringLiteral("'%1' menus --pid %2").arg(cli).arg(pid)).count(QLatin1Char('\n')));
        const bool settled = now > 0 && now == items;
        items = now;
        return settled;
    });
    shell(QStringLiteral("xdotool windowactivate --sync $(xdotool search --onlyvisible --pid %1 | head -n 1)")
              .arg(pid));

    // The read alone, off the main thread as the panel makes it, each after the cache has run out (the first
    // one the application's first read for this backend).
    std::vector<double> readAlone;
    {
        AtspiAccessibility accessibility;
        X11Workspace workspace;
        SystemClock clock;
        for (int run = 0; run < openings; ++run) {
            AccessibilityService menus(accessibility, workspace, clock);
            readAlone.push_back(std::async(std::launch::async, [&] {
                                    QElapsedTimer timer;
                                    timer.start();
                                    menus.readMenuItems(RunningApplication{pid, appName, std::nullopt});
                                    return double(timer.nsecsElapsed()) / 1e6;
                                }).get());
            // At a person's pace, as the openings: what a read leaves to the background is done by the next.
            QThread::msleep(150);
        }
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("cindervault.panel.debug=true"));
    testing::ObservedProgram resident(cli, environment);
    if (!resident.waitToSay(QStringLiteral("cindervault.app: ready"))) {
        std::fprintf(stderr, "bench_panel_open: the resident program did not start\n");
        return 1;
    }
    const QRegularExpression gestured(QStringLiteral("gesture at ([0-9]+) ms"));
    const QRegularExpression listed(
        QStringLiteral("list painted: ([1-9][0-9]*) rows for \"\" at ([0-9]+) ms"));
    const auto open = [&]() -> double {
        const qsizetype before = resident.lineCount();
        shell(QStringLiteral("xdotool key --delay 60 Control_L Control_L"));
        const auto gesture = resident.waitForLine(gestured, before);
        const auto list = resident.waitForLine(listed, before);
        shell(QStringLiteral("xdotool key Escape"));
        waitUntil([&] {
            return shell(QStringLiteral("xdotool getactivewindow getwindowpid")) == QString::number(pid);
        });
        if (!gesture.hasMatch() || !list.hasMatch()) {
            std::fprintf(stderr, "bench_panel_open: an opening did not show the list\n");
            return -1;
        }
        return double(list.captured(2).toLongLong() - gesture.captured(1).toLongLong());
    };
    std::vector<double> fresh, cached;
    for (int run = 0; run < openings; ++run) {
        QThread::msleep(2100);  // past the menu cache's two seconds: the panel reads afresh
        fresh.push_back(open());
        cached.push_back(open());  // at once again: from the cache
    }
    resident.process().terminate();
    resident.process().waitForFinished(5000);
    target.terminate();
    target.waitForFinished(3000);

    std::printf("application: %s, %d menu items, %d openings each\n", qPrintable(appName), items, openings);
    std::printf("gesture to list painted, fresh read:  median %.0f ms, max %.0f ms (goal 45 ms)\n",
                median(fresh), maximum(fresh));
    std::printf("gesture to list painted, cached read: median %.0f ms, max %.0f ms\n", median(cached),
                maximum(cached));
    std::printf("menu read alone:                      median %.1f ms, max %.1f ms\n", median(readAlone),
                maximum(readAlone));
    return 0;
}

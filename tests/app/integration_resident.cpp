// The resident program end to end in the headless session, on the accessibility bus as on every desktop with
// accessibility support on: a real GTK application in front, the gesture typed with xdotool, the panel, a
// query, Return running the item in the application, Escape giving the keyboard back.
#include "platform/linux/xdg/JsonPreferenceStore.h"
#include "settings/PreferenceKeys.h"
#include "settings/Preferences.h"
#include "support/LaunchedApplication.h"
#include "support/ObservedResident.h"
#include "support/ShellOutput.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <csignal>

using namespace cv;
using namespace cv::testing;

namespace {

// Milliseconds on the monotonic clock, which every process of the session shares.
qint64 monotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString run(const QString& command) {
    return shellOutput(command);
}

}  // namespace

class ResidentIntegrationTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LaunchedApplication> galculator_;

    void bringGalculatorToTheFront() {
        activateWindowOf(galculator_->pid());
        QVERIFY(LaunchedApplication::waitFor(
            [&] { return activeWindowPid() == QString::number(galculator_->pid()); }));
    }

private Q_SLOTS:
    void initTestCase() {
        {
            // Not the first launch, so no onboarding window takes the front.
            JsonPreferenceStore store;
            Preferences(store).writeBool(PreferenceKeys::hasLaunchedBefore, true);
        }
        galculator_ = std::make_unique<LaunchedApplication>(QStringLiteral("galculator"));
        QVERIFY(LaunchedApplication::waitFor([&] {
            return !run(QStringLiteral("xdotool search --onlyvisible --pid %1").arg(galculator_->pid()))
                        .isEmpty();
        }));
    }
    void cleanupTestCase() { galculator_.reset(); }

    void gestureOpensThePanelAndReturnRunsTheItem() {
        bringGalculatorToTheFront();
        ObservedResident resident;
        QVERIFY(
            resident.waitForLine(QRegularExpression(QStringLiteral("cindervault.app: ready"))).hasMatch());
        QVERIFY(visibleWindowsOf(resident.pid()).isEmpty());

        // Escape closes the panel and gives the keyboard back.
        run(QStringLiteral("xdotool key --delay 100 Control_L Control_L"));
        QVERIFY(LaunchedApplication::waitFor([&] { return !visibleWindowsOf(resident.pid()).isEmpty(); }));
        run(QStringLiteral("xdotool key Escape"));
        QVERIFY(LaunchedApplication::waitFor([&] { return visibleWindowsOf(resident.pid()).isEmpty(); }));
        QVERIFY(LaunchedApplication::waitFor(
            [&] { return activeWindowPid() == QString::number(galculator_->pid()); }));

        // A query and Return run the item in the application.
        const qsizetype before = resident.lineCount();
        run(QStringLiteral("xdotool key --delay 100 Control_L Control_L"));
        QVERIFY(LaunchedApplication::waitFor([&] { return !visibleWindowsOf(resident.pid()).isEmpty(); }));
        run(QStringLiteral("xdotool type --delay 60 about"));
        QVERIFY(
            resident
                .waitForLine(QRegularExpression(QStringLiteral("list painted: 1 rows for \"about\"")), before)
                .hasMatch());
        const QString screenshot = QDir::current().filePath(QStringLiteral("panel.png"));
        run(QStringLiteral("import -window root '%1'").arg(screenshot));
        qInfo("screenshot of the open panel: %s", qPrintable(screenshot));
        run(QStringLiteral("xdotool key Return"));
        QVERIFY(LaunchedApplication::waitFor(
            [] { return !run(QStringLiteral("xdotool search --name About")).isEmpty(); }));
        QVERIFY(visibleWindowsOf(resident.pid()).isEmpty());

        // The dialog the press opened takes keys as one the user opened would, and the application answers
        // afterwards: a real Escape closes it, and the next opening lists and runs the item again.
        for (int round = 0; round < 10; ++round) {
            run(QStringLiteral("xdotool key Escape"));
            QVERIFY2(LaunchedApplication::waitFor(
                         [] { return run(QStringLiteral("xdotool search --name About")).isEmpty(); }),
                     "Escape did not close the dialog");
            QVERIFY(LaunchedApplication::waitFor(
                [&] { return activeWindowPid() == QString::number(galculator_->pid()); }));
            const qsizetype opened = resident.lineCount();
            run(QStringLiteral("xdotool key --delay 100 Control_L Control_L"));
            QVERIFY(
                LaunchedApplication::waitFor([&] { return !visibleWindowsOf(resident.pid()).isEmpty(); }));
            run(QStringLiteral("xdotool type --delay 60 about"));
            QVERIFY(resident
                        .waitForLine(QRegularExpression(QStringLiteral("list painted: 1 rows for \"about\"")),
                                     opened)
                        .hasMatch());
            run(QStringLiteral("xdotool key Return"));
            QVERIFY(LaunchedApplication::waitFor(
                [] { return !run(QStringLiteral("xdotool search --name About")).isEmpty(); }));
        }
        run(QStringLiteral("xdotool key Escape"));
        QVERIFY(LaunchedApplication::waitFor(
            [] { return run(QStringLiteral("xdotool search --name About")).isEmpty(); }));

        // A second start tells the running one and exits.
        QProcess second;
        second.start(programUnderTest(), QStringList{});
        QVERIFY(second.waitForFinished(10000));
        QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
        QCOMPARE(resident.process().state(), QProcess::Running);

        // Stopped from outside, it quits through its event loop.
        resident.process().terminate();
        QVERIFY(resident.process().waitForFinished(5000));
        QCOMPARE(resident.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(resident.process().exitCode(), 0);
    }

    // This program is on the accessibility bus itself, and the panel takes the front: nothing it does on
    // opening may wait on an application, itself least of all. Text typed as soon as the panel shows is in
    // the field, and the list filtered by it, every time. The time from the gesture to the painted list is
    // measured on the monotonic clock both processes share.
    void theListIsThereAtOnceOnEveryOpening() {
        bringGalculatorToTheFront();
        ObservedResident resident;
        QVERIFY(
            resident.waitForLine(QRegularExpression(QStringLiteral("cindervault.app: ready"))).hasMatch());
        const QRegularExpression gestured(QStringLiteral("gesture at ([0-9]+) ms"));
        const QRegularExpression listed(
            QStringLiteral("list painted: ([1-9][0-9]*) rows for \"\" at ([0-9]+) ms"));
        const QRegularExpression filtered(
            QStringLiteral("list painted: ([1-9][0-9]*) rows for \"ab\" at ([0-9]+) ms"));
        QList<qint64> toList, toFiltered;
        for (int opening = 0; opening < 10; ++opening) {
            const qsizetype before = resident.lineCount();
            run(QStringLiteral("xdotool key --delay 60 Control_L Control_L"));
            QVERIFY(
                LaunchedApplication::waitFor([&] { return !visibleWindowsOf(resident.pid()).isEmpty(); }));
            const qint64 typed = monotonicMs();
            run(QStringLiteral("xdotool type --delay 0 ab"));
            const QRegularExpressionMatch list = resident.waitForLine(listed, before);
            const QRegularExpressionMatch filter = resident.waitForLine(filtered, before);
            const QRegularExpressionMatch gesture = resident.waitForLine(gestured, before);
            QVERIFY2(list.hasMatch() && filter.hasMatch() && gesture.hasMatch(),
                     qPrintable(QStringLiteral("opening %1").arg(opening)));
            toList.append(list.captured(2).toLongLong() - gesture.captured(1).toLongLong());
            toFiltered.append(filter.captured(2).toLongLong() - typed);
            run(QStringLiteral("xdotool key Escape"));
            QVERIFY(LaunchedApplication::waitFor([&] { return visibleWindowsOf(resident.pid()).isEmpty(); }));
            QVERIFY(LaunchedApplication::waitFor(
                [&] { return activeWindowPid() == QString::number(galculator_->pid()); }));
        }
        const auto summary = [](QList<qint64> figures) {
            QStringList shown;
            for (qint64 figure : figures) {
                shown << QString::number(figure);
            }
            std::sort(figures.begin(), figures.end());
            return QStringLiteral("%1 ms (median %2, max %3)")
                .arg(shown.join(QStringLiteral(", ")))
                .arg(figures[figures.size() / 2])
                .arg(figures.last());
        };
        qInfo("gesture recognised to the list painted: %s", qPrintable(summary(toList)));
        qInfo("text typed once the panel shows to the list filtered by it: %s",
              qPrintable(summary(toFiltered)));
        // Bounds, far above the goal (bench/panel_open) and below any wait on an application (1 s and more).
        const auto longest = [](const QList<qint64>& figures) {
            return *std::max_element(figures.begin(), figures.end());
        };
        QVERIFY2(longest(toList) < 1000, "an opening waited");
        QVERIFY2(longest(toFiltered) < 1000, "typing waited");
    }
};

QTEST_GUILESS_MAIN(ResidentIntegrationTest)
#include "integration_resident.moc"

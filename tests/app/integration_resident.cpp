// The resident program end to end in the headless session: a real GTK application in front, the gesture
// typed with xdotool, the panel, a query, Return running the item in the application, Escape giving the
// keyboard back.
#include "platform/linux/JsonPreferenceStore.h"
#include "settings/PreferenceKeys.h"
#include "settings/Preferences.h"
#include "support/LaunchedApplication.h"

#include <QDir>
#include <QTest>

using namespace cv;
using namespace cv::testing;

namespace {

QString run(const QString& command) {
    QProcess shell;
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    shell.waitForFinished(10000);
    return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
}

// The pid owning the active window, as the window manager says.
QString activePid() {
    return run(QStringLiteral("xdotool getactivewindow getwindowpid 2>/dev/null"));
}
bool panelShown(pid_t resident) {
    return !run(QStringLiteral("xdotool search --onlyvisible --pid %1 2>/dev/null").arg(resident)).isEmpty();
}

}  // namespace

class ResidentIntegrationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gestureOpensThePanelAndReturnRunsTheItem() {
        {
            // Not the first launch, so no onboarding window takes the front.
            JsonPreferenceStore store;
            Preferences(store).writeBool(PreferenceKeys::hasLaunchedBefore, true);
        }
        LaunchedApplication galculator(QStringLiteral("galculator"));
        QVERIFY(LaunchedApplication::waitFor([&] {
            return !run(QStringLiteral("xdotool search --onlyvisible --pid %1").arg(galculator.pid()))
                        .isEmpty();
        }));
        run(QStringLiteral(
                "xdotool windowactivate --sync $(xdotool search --onlyvisible --pid %1 | head -n 1)")
                .arg(galculator.pid()));
        QCOMPARE(activePid(), QString::number(galculator.pid()));

        LaunchedApplication resident(QStringLiteral(CINDERVAULT_CLI_PATH));
        QTest::qWait(1500);  // launch sequence: the keyboard watch starts
        QVERIFY(resident.isRunning());
        QVERIFY(!panelShown(resident.pid()));

        // Escape closes the panel and gives the keyboard back.
        run(QStringLiteral("xdotool key --delay 100 Control_L Control_L"));
        QVERIFY(LaunchedApplication::waitFor([&] { return panelShown(resident.pid()); }));
        run(QStringLiteral("xdotool key Escape"));
        QVERIFY(LaunchedApplication::waitFor([&] { return !panelShown(resident.pid()); }));
        QVERIFY(
            LaunchedApplication::waitFor([&] { return activePid() == QString::number(galculator.pid()); }));

        // A query and Return run the item in the application.
        run(QStringLiteral("xdotool key --delay 100 Control_L Control_L"));
        QVERIFY(LaunchedApplication::waitFor([&] { return panelShown(resident.pid()); }));
        QTest::qWait(300);
        run(QStringLiteral("xdotool type --delay 60 about"));
        QTest::qWait(500);
        const QString screenshot = QDir::current().filePath(QStringLiteral("panel.png"));
        run(QStringLiteral("import -window root '%1'").arg(screenshot));
        qInfo("screenshot of the open panel: %s", qPrintable(screenshot));
        run(QStringLiteral("xdotool key Return"));
        QVERIFY(LaunchedApplication::waitFor(
            [] { return !run(QStringLiteral("xdotool search --name About")).isEmpty(); }));
        QVERIFY(!panelShown(resident.pid()));

        // A second start tells the running one and exits.
        QProcess second;
        second.start(QStringLiteral(CINDERVAULT_CLI_PATH), QStringList{});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(resident.isRunning());

        // Stopped from outside, it quits through its event loop.
        resident.process().terminate();
        QVERIFY(resident.process().waitForFinished(5000));
        QCOMPARE(resident.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(resident.process().exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(ResidentIntegrationTest)
#include "integration_resident.moc"

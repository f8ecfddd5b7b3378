// The command line and the resident program on one preferences file, in the headless session: runs counted
// by `cindervault run` while the resident is running are kept by the resident, which follows the file and
// counts a run from its panel on top of them.
#include "platform/linux/xdg/JsonPreferenceStore.h"
#include "settings/PreferenceKeys.h"
#include "settings/Preferences.h"
#include "support/LaunchedApplication.h"
#include "support/ObservedProgram.h"
#include "support/ShellOutput.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace cv;
using namespace cv::testing;

namespace {

const QString item = QStringLiteral("Tools → Write Marker");

QString shell(const QString& command) {
    return shellOutput(command);
}

int markerLines(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
}

// The runs of the item stored in the preferences file, whichever application key the fixture has.
qint64 storedRuns() {
    JsonPreferenceStore store;
    const QVariantMap usage =
        Preferences(store).readDictionary(PreferenceKeys::menuItemUsage).value_or(QVariantMap());
    for (const QVariant& paths : usage) {
        if (paths.toMap().contains(item)) {
            return paths.toMap().value(item).toLongLong();
        }
    }
    return 0;
}

}  // namespace

class SharedPreferencesIntegrationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runsOfTheCommandLineAndThePanelAddUp() {
        {
            // Not the first launch, so no onboarding window takes the front.
            JsonPreferenceStore store;
            Preferences(store).writeBool(PreferenceKeys::hasLaunchedBefore, true);
        }
        QTemporaryDir scratch;
        const QString marker = scratch.filePath(QStringLiteral("marker"));
        QProcessEnvironment fixtureEnvironment = QProcessEnvironment::systemEnvironment();
        fixtureEnvironment.insert(QStringLiteral("CINDERVAULT_FIXTURE_MARKER"), marker);
        LaunchedApplication fixture(QStringLiteral(CINDERVAULT_FIXTURE_PATH), {}, fixtureEnvironment);
        QVERIFY(LaunchedApplication::waitFor([&] { return fixture.process().canReadLine(); }));
        QCOMPARE(fixture.process().readLine().trimmed(), QByteArray("ready"));
        shell(QStringLiteral(
                  "xdotool windowactivate --sync $(xdotool search --onlyvisible --pid %1 | head -n 1)")
                  .arg(fixture.pid()));
        QVERIFY(LaunchedApplication::waitFor(
            [&] { return activeWindowPid() == QString::number(fixture.pid()); }));

        QProcessEnvironment residentEnvironment = QProcessEnvironment::systemEnvironment();
        residentEnvironment.insert(QStringLiteral("QT_LOGGING_RULES"),
                                   QStringLiteral("cindervault.preferences.debug=true"));
        ObservedProgram resident(QStringLiteral(CINDERVAULT_CLI_PATH), residentEnvironment);
        // Launched: the gesture is watched from now on.
        QVERIFY(resident.waitToSay(QStringLiteral("cindervault.app: ready")));
        QVERIFY(visibleWindowsOf(resident.pid()).isEmpty());

        for (int run = 1; run <= 3; ++run) {
            QProcess commandLine;
            commandLine.setProcessChannelMode(QProcess::ForwardedChannels);
            commandLine.start(
                QStringLiteral(CINDERVAULT_CLI_PATH),
                {QStringLiteral("run"), item, QStringLiteral("--app"), QStringLiteral("cv_menu_fixture")});
            QVERIFY(commandLine.waitForFinished(20000));
            QCOMPARE(commandLine.exitCode(), 0);
            // The command line hands the press over and ends; the fixture runs the item right after.
            QVERIFY(LaunchedApplication::waitFor([&] { return markerLines(marker) == run; }));
        }
        QCOMPARE(storedRuns(), 3);

        // The resident has seen the counts change, and has not written its own old ones over them.
        QVERIFY(resident.waitToSay(QStringLiteral("menuItemUsage")));
        QVERIFY(resident.isRunning());
        QCOMPARE(storedRuns(), 3);

        // A run from the panel counts on top of the three.
        shell(QStringLiteral("xdotool key --delay 100 Control_L Control_L"));
        QVERIFY(LaunchedApplication::waitFor([&] { return !visibleWindowsOf(resident.pid()).isEmpty(); }));
        QVERIFY(LaunchedApplication::waitFor(
            [&] { return activeWindowPid() == QString::number(resident.pid()); }));
        shell(QStringLiteral("xdotool type --delay 60 'write marker'"));
        shell(QStringLiteral("xdotool key Return"));
        QVERIFY(LaunchedApplication::waitFor([&] { return markerLines(marker) == 4; }));
        QVERIFY(LaunchedApplication::waitFor([] { return storedRuns() == 4; }));
        QVERIFY(resident.isRunning());
    }
};

QTEST_GUILESS_MAIN(SharedPreferencesIntegrationTest)
#include "integration_sharedpreferences.moc"

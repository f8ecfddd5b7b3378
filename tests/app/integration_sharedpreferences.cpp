// The command line and the resident program on one preferences file, in the headless session: runs counted
// by `cindervault run` while the resident is running are kept by the resident, which follows the file and
// counts a run from its panel on top of them; a run it could not save yet is saved before it quits.
#include "platform/linux/xdg/JsonPreferenceStore.h"
#include "settings/PreferenceKeys.h"
#include "settings/Preferences.h"
#include "support/LaunchedApplication.h"
#include "support/ObservedProgram.h"
#include "support/ShellOutput.h"
#include "support/StoredRuns.h"

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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

qint64 storedRuns() {
    return cv::testing::storedRuns(item);
}

}  // namespace

class SharedPreferencesIntegrationTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir scratch_;
    QString marker_;
    std::unique_ptr<LaunchedApplication> fixture_;

    // The resident, with its preference store's log; launched, with the fixture in front.
    std::unique_ptr<ObservedProgram> startResident() {
        activateWindowOf(fixture_->pid());
        if (!LaunchedApplication::waitFor(
                [&] { return activeWindowPid() == QString::number(fixture_->pid()); })) {
            return nullptr;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                           QStringLiteral("cindervault.preferences.debug=true"));
        auto resident = std::make_unique<ObservedProgram>(QStringLiteral(CINDERVAULT_CLI_PATH), environment);
        // Launched: the gesture is watched from now on.
        if (!resident->waitToSay(QStringLiteral("cindervault.app: ready"))) {
            return nullptr;
        }
        return resident;
    }

    // Runs the item from the resident's panel; true once the fixture ran it.
    bool runFromThePanel(const ObservedProgram& resident) {
        const int before = markerLines(marker_);
        shell(QStringLiteral("xdotool key --delay 100 Control_L Control_L"));
        if (!LaunchedApplication::waitFor([&] { return !visibleWindowsOf(resident.pid()).isEmpty(); }) ||
            !LaunchedApplication::waitFor(
                [&] { return activeWindowPid() == QString::number(resident.pid()); })) {
            return false;
        }
        shell(QStringLiteral("xdotool type --delay 60 'write marker'"));
        shell(QStringLiteral("xdotool key Return"));
        return LaunchedApplication::waitFor([&] { return markerLines(marker_) == before + 1; });
    }

private Q_SLOTS:
    void initTestCase() {
        {
            // Not the first launch, so no onboarding window takes the front.
            JsonPreferenceStore store;
            Preferences(store).writeBool(PreferenceKeys::hasLaunchedBefore, true);
        }
        marker_ = scratch_.filePath(QStringLiteral("marker"));
        QProcessEnvironment fixtureEnvironment = QProcessEnvironment::systemEnvironment();
        fixtureEnvironment.insert(QStringLiteral("CINDERVAULT_FIXTURE_MARKER"), marker_);
        fixture_ = std::make_unique<LaunchedApplication>(QStringLiteral(CINDERVAULT_FIXTURE_PATH),
                                                         QStringList{}, fixtureEnvironment);
        QVERIFY(fixture_->waitUntilReady());
    }
    void cleanupTestCase() { fixture_.reset(); }

    void runsOfTheCommandLineAndThePanelAddUp() {
        const std::unique_ptr<ObservedProgram> resident = startResident();
        QVERIFY(resident);
        QVERIFY(visibleWindowsOf(resident->pid()).isEmpty());

        for (int run = 1; run <= 3; ++run) {
            QProcess commandLine;
            commandLine.setProcessChannelMode(QProcess::ForwardedChannels);
            commandLine.start(
                QStringLiteral(CINDERVAULT_CLI_PATH),
                {QStringLiteral("run"), item, QStringLiteral("--app"), QStringLiteral("cv_menu_fixture")});
            QVERIFY(commandLine.waitForFinished(20000));
            QCOMPARE(commandLine.exitCode(), 0);
            // The command line hands the press over and ends; the fixture runs the item right after.
            QVERIFY(LaunchedApplication::waitFor([&] { return markerLines(marker_) == run; }));
        }
        QCOMPARE(storedRuns(), 3);

        // The resident has seen the counts change, and has not written its own old ones over them.
        QVERIFY(resident->waitToSay(QStringLiteral("menuItemUsage")));
        QVERIFY(resident->isRunning());
        QCOMPARE(storedRuns(), 3);

        // A run from the panel counts on top of the three.
        QVERIFY(runFromThePanel(*resident));
        QVERIFY(LaunchedApplication::waitFor([] { return storedRuns() == 4; }));
        QVERIFY(resident->isRunning());
    }

    // A run from the panel while another writer holds the file is saved when the resident quits, once the
    // writer lets go.
    void panelRunWaitingForTheLockIsSavedAtQuit() {
        const qint64 before = storedRuns();
        const std::unique_ptr<ObservedProgram> resident = startResident();
        QVERIFY(resident);
        QLockFile otherWriter(JsonPreferenceStore::defaultPath() + QStringLiteral(".lock"));
        QVERIFY(otherWriter.tryLock(0));

        QVERIFY(runFromThePanel(*resident));
        QVERIFY(resident->waitToSay(QStringLiteral("preferences file busy")));
        resident->process().terminate();
        QVERIFY(resident->waitToSay(QStringLiteral("preference changes wait for the lock")));
        otherWriter.unlock();

        QVERIFY(LaunchedApplication::waitFor([&] { return !resident->isRunning(); }));
        QCOMPARE(resident->process().exitCode(), 0);
        QCOMPARE(storedRuns(), before + 1);
    }
};

QTEST_GUILESS_MAIN(SharedPreferencesIntegrationTest)
#include "integration_sharedpreferences.moc"

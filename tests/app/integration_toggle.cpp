// `cindervault toggle` end to end in the X11 headless session: it opens the resident's panel over the
// application in front and closes it again, as the gesture does; with no resident, or one that does not
// answer, it fails with its line and status, as a second start does; and a second start stays a second one
// when the lock's file was removed by hand.
#include "app/SingleInstance.h"
#include "platform/linux/xdg/InstanceName.h"
#include "platform/linux/xdg/JsonPreferenceStore.h"
#include "settings/PreferenceKeys.h"
#include "settings/Preferences.h"
#include "support/LaunchedApplication.h"
#include "support/ObservedResident.h"
#include "support/ProgramRun.h"
#include "support/ShellOutput.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

using namespace cv;
using namespace cv::testing;

class ToggleIntegrationTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LaunchedApplication> galculator_;

    static bool toggle() {
        return LaunchedApplication::runToEnd(programUnderTest(), {QStringLiteral("toggle")});
    }

private Q_SLOTS:
    void initTestCase() {
        {
            // Not the first launch, so no onboarding window takes the front.
            JsonPreferenceStore store;
            Preferences(store).writeBool(PreferenceKeys::hasLaunchedBefore, true);
        }
        galculator_ = std::make_unique<LaunchedApplication>(QStringLiteral("galculator"));
        QVERIFY(
            LaunchedApplication::waitFor([&] { return !visibleWindowsOf(galculator_->pid()).isEmpty(); }));
    }
    void cleanupTestCase() { galculator_.reset(); }

    void withoutAResidentToggleFails() {
        const ProgramRun run = runProgram(programUnderTest(), {QStringLiteral("toggle")});
        QCOMPARE(run.exitCode, 6);
        QCOMPARE(run.err, QStringLiteral("cindervault: no resident program runs in this session; start "
                                         "cindervault first\n"));
        QVERIFY(run.ms < 2000);  // decided from the lock, without waiting out the contact
    }

    void toggleOpensThePanelOverTheApplicationAndClosesIt() {
        activateWindowOf(galculator_->pid());
        QVERIFY(LaunchedApplication::waitFor(
            [&] { return activeWindowPid() == QString::number(galculator_->pid()); }));
        ObservedResident resident;
        QVERIFY(resident.waitToSay(QStringLiteral("cindervault.app: ready")));

        for (int round = 0; round < 2; ++round) {
            const qsizetype before = resident.lineCount();
            QVERIFY(toggle());
            QVERIFY(resident.panelOpenedFor(galculator_->pid(), before));
            QVERIFY(
                LaunchedApplication::waitFor([&] { return !visibleWindowsOf(resident.pid()).isEmpty(); }));
            QVERIFY(LaunchedApplication::waitFor(
                [&] { return activeWindowPid() == QString::number(resident.pid()); }));

            QVERIFY(toggle());
            QVERIFY(LaunchedApplication::waitFor([&] { return visibleWindowsOf(resident.pid()).isEmpty(); }));
            QVERIFY(LaunchedApplication::waitFor(
                [&] { return activeWindowPid() == QString::number(galculator_->pid()); }));
            QCOMPARE(resident.activationsSince(before), 2);
        }
        QVERIFY(resident.isRunning());
    }

    // A stopped resident (or one whose main thread is stuck) takes the connection, queued by the kernel, but
    // never answers: neither the toggle nor a second start reports it done.
    void aResidentThatDoesNotAnswerIsSaidToNotAnswer() {
        ObservedResident resident;
        QVERIFY(resident.waitToSay(QStringLiteral("cindervault.app: ready")));
        QCOMPARE(::kill(resident.pid(), SIGSTOP), 0);

        const ProgramRun toggled = runProgram(programUnderTest(), {QStringLiteral("toggle")});
        QCOMPARE(toggled.exitCode, 6);
        QCOMPARE(toggled.err,
                 QStringLiteral("cindervault: the resident program runs but does not answer (no reply "
                                "within 500 ms)\n"));
        const ProgramRun secondStart = runProgram(programUnderTest(), {});
        QCOMPARE(secondStart.exitCode, 6);
        const QStringList said = secondStart.err.split(u'\n', Qt::SkipEmptyParts)
                                     .filter(QRegularExpression(QStringLiteral("instance|resident")));
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(QStringLiteral("does not answer (no reply within 500 ms)")),
                 qPrintable(said.first()));

        QCOMPARE(::kill(resident.pid(), SIGCONT), 0);
        QVERIFY(toggle());
        QVERIFY(resident.isRunning());
    }

    // The lock's file removed by hand does not let a second resident start beside the first.
    void aSecondStartAfterTheLockFileIsRemovedStaysSecond() {
        ObservedResident resident;
        QVERIFY(resident.waitToSay(QStringLiteral("cindervault.app: ready")));
        QVERIFY(QFile::remove(SingleInstance::lockFilePath(residentInstanceName())));

        const ProgramRun secondStart = runProgram(programUnderTest(), {});
        QCOMPARE(secondStart.exitCode, 0);
        QVERIFY(secondStart.ms < 5000);
        QVERIFY(resident.isRunning());
        QVERIFY(toggle());
    }
};

QTEST_MAIN(ToggleIntegrationTest)
#include "integration_toggle.moc"

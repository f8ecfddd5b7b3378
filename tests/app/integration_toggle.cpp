// `cindervault toggle` end to end in the X11 headless session: it opens the resident's panel over the
// application in front and closes it again, as the gesture does; with no resident it fails with its line
// and status.
#include "platform/linux/xdg/JsonPreferenceStore.h"
#include "settings/PreferenceKeys.h"
#include "settings/Preferences.h"
#include "support/LaunchedApplication.h"
#include "support/ObservedResident.h"
#include "support/ProgramRun.h"
#include "support/ShellOutput.h"

#include <QRegularExpression>
#include <QTest>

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
};

QTEST_MAIN(ToggleIntegrationTest)
#include "integration_toggle.moc"

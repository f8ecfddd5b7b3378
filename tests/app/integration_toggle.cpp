// `cindervault toggle` end to end in the X11 headless session: it opens the resident's panel over the
// application in front and closes it again, as the gesture does; with no resident, or one that does not
// answer, it fails with its line and status, as a second start does; and a second start stays a second one
// when the lock's file was removed by hand. The desktop portal's global shortcuts, served by the test on the
// session bus: the resident binds its toggle there and each press toggles the panel; where the kglobalaccel
// file is installed it asks the portal nothing (the file's command already toggles on that key); without a
// portal it says so and works on.
#include "app/SingleInstance.h"
#include "platform/linux/xdg/InstanceName.h"
#include "platform/linux/xdg/JsonPreferenceStore.h"
#include "settings/PreferenceKeys.h"
#include "settings/Preferences.h"
#include "support/GlobalShortcutsPortal.h"
#include "support/LaunchedApplication.h"
#include "support/ObservedResident.h"
#include "support/ProgramRun.h"
#include "support/ShellOutput.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace cv;
using namespace cv::testing;

namespace {

// The data folders the resident looks for the kglobalaccel file in, for the life of this object.
class DataFolders {
public:
    explicit DataFolders(const QString& folders) : saved_(qgetenv("XDG_DATA_DIRS")) {
        qputenv("XDG_DATA_HOME", home_.path().toUtf8());
        qputenv("XDG_DATA_DIRS", folders.isEmpty() ? home_.path().toUtf8() : folders.toUtf8());
    }
    ~DataFolders() {
        qunsetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_DIRS", saved_);
    }

private:
    QTemporaryDir home_;
    QByteArray saved_;
};

}  // namespace

class ToggleIntegrationTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LaunchedApplication> galculator_;

    static bool toggle() {
        return LaunchedApplication::runToEnd(programUnderTest(), {QStringLiteral("toggle")});
    }
    bool bringGalculatorToFront() { return galculator_->bringToFront(); }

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
        QVERIFY(bringGalculatorToFront());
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
                                "within %1 ms)\n")
                     .arg(SingleInstance::contactTimeout.count()));
        const ProgramRun secondStart = runProgram(programUnderTest(), {});
        QCOMPARE(secondStart.exitCode, 6);
        const QStringList said = secondStart.err.split(u'\n', Qt::SkipEmptyParts)
                                     .filter(QRegularExpression(QStringLiteral("instance|resident")));
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(QStringLiteral("does not answer (no reply within %1 ms)")
                                           .arg(SingleInstance::contactTimeout.count())),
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

    void eachPressOfThePortalsKeyTogglesThePanel() {
        QVERIFY(bringGalculatorToFront());
        GlobalShortcutsPortal portal;
        QVERIFY(portal.serve());
        const DataFolders noEntry{QString()};
        ObservedResident resident;
        QVERIFY(resident.waitToSay(QStringLiteral("the desktop bound the panel's key (Ctrl+Alt+Space)")));
        QCOMPARE(portal.bound.size(), 1);
        QCOMPARE(portal.bound[0].id, QStringLiteral("toggle"));

        const qsizetype before = resident.lineCount();
        portal.press(QStringLiteral("toggle"), portal.session);
        QVERIFY(resident.panelOpenedFor(galculator_->pid(), before));
        QVERIFY(LaunchedApplication::waitFor([&] { return !visibleWindowsOf(resident.pid()).isEmpty(); }));
        portal.press(QStringLiteral("toggle"), portal.session);
        QVERIFY(LaunchedApplication::waitFor([&] { return visibleWindowsOf(resident.pid()).isEmpty(); }));
    }

    void withTheKglobalaccelFileThePortalIsNotAsked() {
        GlobalShortcutsPortal portal;
        QVERIFY(portal.serve());
        const DataFolders withEntry(QStringLiteral(CINDERVAULT_BUILD_DATA_DIR));
        ObservedResident resident;
        QVERIFY(resident.waitToSay(QStringLiteral("the desktop binds the panel's key from")));
        QVERIFY(resident.waitToSay(QStringLiteral("cindervault.app: ready")));
        QCOMPARE(portal.createdSessions, 0);
    }

    void withoutAPortalTheResidentSaysSoAndToggles() {
        QVERIFY(bringGalculatorToFront());
        const DataFolders noEntry{QString()};
        ObservedResident resident;
        QVERIFY(resident.waitToSay(
            QStringLiteral("no desktop shortcut for the panel: the desktop portal has no global shortcuts")));
        QVERIFY(resident.waitToSay(QStringLiteral("cindervault.app: ready")));
        const qsizetype before = resident.lineCount();
        QVERIFY(toggle());
        QVERIFY(resident.panelOpenedFor(galculator_->pid(), before));
    }
};

QTEST_MAIN(ToggleIntegrationTest)
#include "integration_toggle.moc"

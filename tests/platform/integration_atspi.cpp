// The AT-SPI backend against real applications in a private headless session.
#include "menu/AccessibilityService.h"
#include "menu/MenuItemPress.h"
#include "platform/linux/atspi/AtspiAccessibility.h"
#include "support/FakeWorkspace.h"
#include "support/LaunchedApplication.h"
#include "support/ManualClock.h"

#include <QElapsedTimer>
#include <QTest>

#include <csignal>
#include <future>

using namespace cv;
using namespace cv::testing;

namespace {

const MenuItem* findItem(const QList<MenuItem>& items, const QString& pathKey) {
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const MenuItem& item) { return item.pathKey() == pathKey; });
    return found == items.end() ? nullptr : &*found;
}

// Whether a window whose title contains `title` is on the display.
bool windowShown(const QString& title) {
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), title});
    search.waitForFinished(5000);
    return search.exitCode() == 0 && !search.readAllStandardOutput().trimmed().isEmpty();
}

// Runs `work` on another thread and waits for it, as the program does: the main thread never waits on the bus
// (and the backend refuses it there).
template <typename Work>
auto offMain(Work work) {
    return std::async(std::launch::async, std::move(work)).get();
}

void closeWindowNamed(const QString& title) {
    QProcess::execute(
        QStringLiteral("sh"),
        {QStringLiteral("-c"),
         QStringLiteral("xdotool search --name '%1' | while read w; do xdotool windowclose $w; done")
             .arg(title)});
}

}  // namespace

class AtspiIntegrationTest : public QObject {
    Q_OBJECT
private:
    AtspiAccessibility accessibility;
    FakeWorkspace workspace;
    ManualClock clock;

    bool registered(pid_t pid) {
        const auto apps = offMain([this] { return accessibility.registeredApplications(); });
        return std::any_of(apps.begin(), apps.end(), [pid](const auto& app) { return app.pid == pid; });
    }

    MenuRead read(AccessibilityService& service, pid_t pid) {
        return offMain([&] {
            return service.readMenuItems(RunningApplication{pid, QStringLiteral("App"), std::nullopt});
        });
    }
    QList<MenuItem> readMenus(AccessibilityService& service, pid_t pid) { return read(service, pid).items; }
    PressOutcome press(const MenuItem& item, AtspiAccessibility& backend) {
        return offMain([&] { return pressMenuItemElement(item, backend); });
    }

private Q_SLOTS:
    void gtkApplicationMenusAreReadWithPathsShortcutsAndStates() {
        LaunchedApplication galculator(QStringLiteral("galculator"));
        QVERIFY(LaunchedApplication::waitFor([&] { return registered(galculator.pid()); }));
        QVERIFY(offMain([this] { return accessibility.isProcessTrusted(); }));
        AccessibilityService service(accessibility, workspace, clock);
        const MenuRead whole = read(service, galculator.pid());
        QCOMPARE(whole.status, MenuReadStatus::Complete);
        const QList<MenuItem>& items = whole.items;

        QCOMPARE(items.size(), 24);
        QCOMPARE(items.first().pathKey(), QStringLiteral("File → Quit"));  // nothing skipped on Linux
        QCOMPARE(items.last().pathKey(), QStringLiteral("Help → About"));
        struct Expected {
            const char* path;
            std::optional<QString> shortcut;
            bool enabled;
        };
        const Expected expected[] = {
            {"File → Quit", QStringLiteral("Ctrl+Q"), true},
            {"Edit → Preferences...", QStringLiteral("Ctrl+P"), true},
            {"View → Buttons → Functions", std::nullopt, false},
            {"Calculator → Number bases → Hexadecimal", QStringLiteral("Ctrl+H"), true},
            {"Help → About", std::nullopt, true},
        };
        for (const Expected& want : expected) {
            const MenuItem* item = findItem(items, QString::fromUtf8(want.path));
            QVERIFY2(item, want.path);
            QCOMPARE(item->shortcut, want.shortcut);
            QCOMPARE(item->isEnabled, want.enabled);
            QCOMPARE(item->appName, QStringLiteral("App"));
        }
        // Holders of submenus are not listed.
        QVERIFY(!findItem(items, QStringLiteral("View → Buttons")));

        // Pressing really runs the item; the enabled state is read afresh, live.
        const MenuItem* functions = findItem(items, QStringLiteral("View → Buttons → Functions"));
        QCOMPARE(press(*functions, accessibility), PressOutcome::PressedWhileDisabled);
        QVERIFY(!windowShown(QStringLiteral("About")));
        const MenuItem* about = findItem(items, QStringLiteral("Help → About"));
        QCOMPARE(press(*about, accessibility), PressOutcome::Pressed);
        QVERIFY(LaunchedApplication::waitFor([] { return windowShown(QStringLiteral("About")); }));
        closeWindowNamed(QStringLiteral("About"));
    }

    // A modal dialog opened by our press runs inside the application's handling of the press. Pressed over
    // the application's own bus, the accessibility bus stays free: the application answers reads while the
    // dialog is up, and a key typed into the dialog (which the bridge forwards to the registry while a client
    // of it is connected, as this reader is) closes it instead of deadlocking the application.
    void aDialogOpenedByOurPressAnswersReadsAndTakesKeys_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("galculator") << QStringLiteral("galculator") << QStringLiteral("About galculator");
        QTest::newRow("geany") << QStringLiteral("geany") << QStringLiteral("About Geany");
    }
    void aDialogOpenedByOurPressAnswersReadsAndTakesKeys() {
        QFETCH(QString, program);
        QFETCH(QString, dialog);
        LaunchedApplication application(program);
        AccessibilityService service(accessibility, workspace, clock);
        QVERIFY(LaunchedApplication::waitFor(
            [&] { return findItem(readMenus(service, application.pid()), QStringLiteral("Help → About")); }));
        for (int round = 0; round < 10; ++round) {
            clock.advanceSeconds(3);
            const QList<MenuItem> items = readMenus(service, application.pid());
            const MenuItem* about = findItem(items, QStringLiteral("Help → About"));
            QVERIFY(about);
            QCOMPARE(press(*about, accessibility), PressOutcome::Pressed);
            QVERIFY(LaunchedApplication::waitFor([&] { return windowShown(dialog); }));

            clock.advanceSeconds(3);
            QElapsedTimer timer;
            timer.start();
            QCOMPARE(read(service, application.pid()).status, MenuReadStatus::Complete);
            qInfo("round %d: read with the dialog up: %lld ms", round, timer.elapsed());
            QVERIFY2(accessibility.pressesOutstanding(),
                     "the press's connection was let go with its dialog up");

            // The key goes where the user's would: to the dialog, which has the focus.
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
            QVERIFY2(LaunchedApplication::waitFor([&] { return !windowShown(dialog); }),
                     "Escape did nothing");
            clock.advanceSeconds(3);
            QCOMPARE(read(service, application.pid()).status, MenuReadStatus::Complete);
            QVERIFY(LaunchedApplication::waitFor([&] { return !accessibility.pressesOutstanding(); }));
        }
    }

    void toolkitCacheGivesTheSameItemsAsAskingEveryObject() {
        LaunchedApplication mousepad(QStringLiteral("mousepad"));
        // The editor registers before its window, and with it its menu bar, is built.
        QVERIFY(LaunchedApplication::waitFor([&] {
            AccessibilityService fresh(accessibility, workspace, clock);
            return readMenus(fresh, mousepad.pid()).size() > 200;
        }));
        QList<QList<MenuItem>> reads;
        for (const auto mode :
             {AtspiAccessibility::ReadMode::Pipelined, AtspiAccessibility::ReadMode::PipelinedWithoutCache,
              AtspiAccessibility::ReadMode::Sequential}) {
            AtspiAccessibility reader(mode);
            AccessibilityService service(reader, workspace, clock);
            reads.append(readMenus(service, mousepad.pid()));
        }
        QVERIFY(reads[0].size() > 200);
        for (const QList<MenuItem>& read : reads) {
            QCOMPARE(read, reads[0]);  // titles, paths and order
            for (qsizetype i = 0; i < read.size(); ++i) {
                QCOMPARE(read[i].shortcut, reads[0][i].shortcut);
                QCOMPARE(read[i].isEnabled, reads[0][i].isEnabled);
            }
        }
    }

    void repeatedReadsComeFromTheCacheForTwoSeconds() {
        LaunchedApplication galculator(QStringLiteral("galculator"));
        QVERIFY(LaunchedApplication::waitFor([&] { return registered(galculator.pid()); }));
        AccessibilityService service(accessibility, workspace, clock);
        const QList<MenuItem> first = readMenus(service, galculator.pid());
        clock.advanceSeconds(1.5);
        QCOMPARE(readMenus(service, galculator.pid()).first().id, first.first().id);
        clock.advanceSeconds(0.5);
        const QList<MenuItem> fresh = readMenus(service, galculator.pid());
        QVERIFY(fresh.first().id != first.first().id);
        QCOMPARE(fresh, first);
    }

    // A stopped application costs its read one wait and says so; the read of another one is not slowed.
    void aStoppedApplicationIsNotAnsweringAndSlowsNoOther() {
        LaunchedApplication galculator(QStringLiteral("galculator"));
        LaunchedApplication mousepad(QStringLiteral("mousepad"));
        QVERIFY(LaunchedApplication::waitFor([&] { return registered(galculator.pid()); }));
        AccessibilityService service(accessibility, workspace, clock);
        QVERIFY(
            LaunchedApplication::waitFor([&] { return readMenus(service, mousepad.pid()).size() > 200; }));
        QCOMPARE(read(service, galculator.pid()).status, MenuReadStatus::Complete);
        ::kill(galculator.pid(), SIGSTOP);
        clock.advanceSeconds(3);

        QElapsedTimer timer;
        timer.start();
        const MenuRead stopped = read(service, galculator.pid());
        const qint64 stoppedMs = timer.elapsed();
        timer.restart();
        const MenuRead other = read(service, mousepad.pid());
        const qint64 otherMs = timer.elapsed();
        ::kill(galculator.pid(), SIGCONT);
        qInfo("stopped application: %lld ms; another application meanwhile: %lld ms", stoppedMs, otherMs);

        QCOMPARE(stopped.status, MenuReadStatus::NotAnswering);
        QVERIFY(stopped.items.isEmpty());
        QVERIFY2(stoppedMs < 2500, "more than one wait");  // bounds, not speed goals
        QCOMPARE(other.status, MenuReadStatus::Complete);
        QVERIFY2(otherMs < 1000, "the stopped application held up another read");
    }

    void unknownProcessHasNoApplication() {
        LaunchedApplication galculator(QStringLiteral("galculator"));
        QVERIFY(LaunchedApplication::waitFor([&] { return registered(galculator.pid()); }));
        QVERIFY(!offMain([this] { return accessibility.applicationElement(pid_t(999999)); }));
        AccessibilityService service(accessibility, workspace, clock);
        QCOMPARE(read(service, pid_t(999999)).status, MenuReadStatus::NotRegistered);
    }
};

QTEST_GUILESS_MAIN(AtspiIntegrationTest)
#include "integration_atspi.moc"

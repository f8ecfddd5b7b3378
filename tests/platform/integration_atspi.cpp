// The AT-SPI backend against real applications in a private headless session.
#include "menu/AccessibilityService.h"
#include "menu/MenuItemPress.h"
#include "platform/linux/atspi/AtspiAccessibility.h"
#include "support/FakeWorkspace.h"
#include "support/LaunchedApplication.h"
#include "support/ManualClock.h"
#include "support/ShellOutput.h"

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

// Whether a window whose title contains `title` is on the display (mapped: toolkits keep some dialogs hidden
// once closed).
bool windowShown(const QString& title) {
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), title});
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
            // Enabled itself, but in a greyed submenu (Basic mode has no number bases): the user cannot
            // choose it.
            {"Calculator → Number bases → Hexadecimal", QStringLiteral("Ctrl+H"), false},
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
        QCOMPARE(press(*functions, accessibility), PressOutcome::Disabled);
        const MenuItem* hexadecimal =
            findItem(items, QStringLiteral("Calculator → Number bases → Hexadecimal"));
        QCOMPARE(press(*hexadecimal, accessibility), PressOutcome::Disabled);
        QVERIFY(!windowShown(QStringLiteral("About")));
        const MenuItem* about = findItem(items, QStringLiteral("Help → About"));
        QCOMPARE(press(*about, accessibility), PressOutcome::Pressed);
        QVERIFY(LaunchedApplication::waitFor([] { return windowShown(QStringLiteral("About")); }));
        closeWindowNamed(QStringLiteral("About"));
    }

    // A GTK 3 window without a menu bar whose menu is its header bar's menu button: the popover's buttons are
    // the items, under the button's name, with the states the popover shows; the fullscreen header bar's
    // copy of the same popover (its button not on screen) is not listed again.
    void headerBarMenusAreReadAndPressed() {
        LaunchedApplication gedit(QStringLiteral("gedit"), {QStringLiteral("--new-window")});
        AccessibilityService service(accessibility, workspace, clock);
        QVERIFY(LaunchedApplication::waitFor(
            [&] { return findItem(readMenus(service, gedit.pid()), QStringLiteral("Menu → About gedit")); }));
        const MenuRead whole = read(service, gedit.pid());
        QCOMPARE(whole.status, MenuReadStatus::Complete);
        QStringList paths;
        for (const MenuItem& item : whole.items) {
            paths << item.pathKey();
            QCOMPARE(item.shortcut, std::nullopt);  // the buttons answer their mnemonics only
        }
        for (const char* path : {"Menu → Reload", "Menu → Save As…", "Menu → Preferences",
                                 "Menu → Keyboard Shortcuts", "Menu → Fullscreen"}) {
            QVERIFY2(paths.count(QString::fromUtf8(path)) == 1, path);
        }
        // Nothing to reload in a new document: greyed in the popover, so not pressed.
        const MenuItem* reload = findItem(whole.items, QStringLiteral("Menu → Reload"));
        QVERIFY(!reload->isEnabled);
        QCOMPARE(press(*reload, accessibility), PressOutcome::Disabled);

        const MenuItem* about = findItem(whole.items, QStringLiteral("Menu → About gedit"));
        QVERIFY(about->isEnabled);
        QCOMPARE(press(*about, accessibility), PressOutcome::Pressed);
        QVERIFY(LaunchedApplication::waitFor([] { return windowShown(QStringLiteral("About gedit")); }));
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        QVERIFY2(LaunchedApplication::waitFor([] { return !windowShown(QStringLiteral("About gedit")); }),
                 "Escape did nothing");
        clock.advanceSeconds(3);
        QCOMPARE(read(service, gedit.pid()).items.size(), whole.items.size());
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

    // With two windows of one application, the menu bar read and pressed is the active window's; with none
    // of them active (another application in front, as when the panel is), the one activated last.
    void theMenuBarIsTheOneOfTheWindowInUse() {
        AtspiAccessibility followingWindows;
        followingWindows.followWindowActivations();
        LaunchedApplication galculator(QStringLiteral("galculator"));
        LaunchedApplication mousepad(QStringLiteral("mousepad"));
        AccessibilityService service(followingWindows, workspace, clock);
        const auto readItem = [&](const QString& path) -> std::optional<MenuItem> {
            clock.advanceSeconds(3);
            const QList<MenuItem> items = readMenus(service, mousepad.pid());
            const MenuItem* item = findItem(items, path);
            return item ? std::optional<MenuItem>(*item) : std::nullopt;
        };
        const QString first = QStringLiteral("Untitled 1 - Mousepad");
        const QString second = QStringLiteral("Untitled 2 - Mousepad");
        QVERIFY(LaunchedApplication::waitFor(
            [&] { return windowShown(first) && readItem(QStringLiteral("File → New Window")); }));
        QCOMPARE(press(*readItem(QStringLiteral("File → New Window")), followingWindows),
                 PressOutcome::Pressed);
        QVERIFY(LaunchedApplication::waitFor([&] { return windowShown(second); }));
        const auto activate = [](const QString& title) {
            shellOutput(
                QStringLiteral("xdotool search --onlyvisible --name '%1' windowactivate --sync").arg(title));
        };

        // The newer window active: its Close Window closes it, not the older one, whose menu bar comes first.
        activate(second);
        QVERIFY(LaunchedApplication::waitFor(
            [&] { return activeWindowPid() == QString::number(mousepad.pid()); }));
        std::optional<MenuItem> close = readItem(QStringLiteral("File → Close Window"));
        QVERIFY(close);
        QCOMPARE(press(*close, followingWindows), PressOutcome::Pressed);
        QVERIFY(LaunchedApplication::waitFor([&] { return !windowShown(second); }));
        QVERIFY(windowShown(first));

        // A third window activated last, then another application in front: the third window's menu bar,
        // though no window of the application is active.
        QCOMPARE(press(*readItem(QStringLiteral("File → New Window")), followingWindows),
                 PressOutcome::Pressed);
        const QString third = QStringLiteral("Untitled 3 - Mousepad");
        QVERIFY(LaunchedApplication::waitFor([&] { return windowShown(third); }));
        activate(first);
        activate(third);
        // The application sends its window events before it answers a later call: once this read is answered,
        // the activations wait in this thread's queue, and are delivered here.
        QVERIFY(readItem(QStringLiteral("File → Close Window")));
        QCoreApplication::processEvents();
        // galculator maps a tooltip window too, which no window manager activates: the normal one is asked.
        shellOutput(QStringLiteral("xdotool search --onlyvisible --pid %1 | while read w; do "
                                   "xprop -id $w _NET_WM_WINDOW_TYPE | grep -q NORMAL && "
                                   "xdotool windowactivate $w; done")
                        .arg(galculator.pid()));
        QVERIFY(LaunchedApplication::waitFor(
            [&] { return activeWindowPid() == QString::number(galculator.pid()); }));
        close = readItem(QStringLiteral("File → Close Window"));
        QVERIFY(close);
        QCOMPARE(press(*close, followingWindows), PressOutcome::Pressed);
        QVERIFY(LaunchedApplication::waitFor([&] { return !windowShown(third); }));
        QVERIFY(windowShown(first));
    }

    // geany greys "Insert include" for a document without a file type when its Edit menu opens (until then
    // the accessibility bus says every item is enabled): once the user has opened it, the items below are
    // disabled and not pressed, and nothing is inserted.
    void itemsOfAGreyedSubmenuAreDisabledAndNotPressed() {
        LaunchedApplication geany(QStringLiteral("geany"));
        AccessibilityService service(accessibility, workspace, clock);
        const QString assertHeader =
            QStringLiteral("Edit → Insert \"include <...>\" → C Standard Library → assert.h");
        QVERIFY(LaunchedApplication::waitFor(
            [&] { return findItem(readMenus(service, geany.pid()), assertHeader); }));
        // Opened as the user does, with its mnemonic.
        shellOutput(QStringLiteral("xdotool search --onlyvisible --name 'Geany$' windowactivate --sync"));
        shellOutput(QStringLiteral("xdotool key alt+e"));
        const auto greyed = [&] {
            clock.advanceSeconds(3);
            const QList<MenuItem> items = readMenus(service, geany.pid());
            const MenuItem* item = findItem(items, assertHeader);
            return item && !item->isEnabled;
        };
        QVERIFY(LaunchedApplication::waitFor(greyed));
        shellOutput(QStringLiteral("xdotool key Escape"));
        const QList<MenuItem> items = readMenus(service, geany.pid());
        QCOMPARE(press(*findItem(items, assertHeader), accessibility), PressOutcome::Disabled);
        // The document is unchanged: geany marks a changed one with a star in its title.
        QVERIFY(windowShown(QStringLiteral("^untitled - Geany$")));
        QVERIFY(!windowShown(QStringLiteral("^\\*untitled")));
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
            if (mode == AtspiAccessibility::ReadMode::Pipelined) {
                clock.advanceSeconds(3);
                reads.append(readMenus(service, mousepad.pid()));  // with the key bindings kept
            }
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

    // On the main thread the bus is answered from the last check; before the first, the answer waits for
    // one instead of guessing "not usable" (which opened the first-run window at start on a usable bus).
    void trustIsAnsweredFromACheckNeverFromAGuess() {
        LaunchedApplication galculator(QStringLiteral("galculator"));
        QVERIFY(LaunchedApplication::waitFor([&] { return registered(galculator.pid()); }));
        AtspiAccessibility fresh;
        std::optional<bool> answer;
        QObject context;
        fresh.whenTrustKnown(&context, [&answer](bool trusted) { answer = trusted; });
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, true);
        QVERIFY(fresh.isProcessTrusted());  // from that check
    }
};

QTEST_GUILESS_MAIN(AtspiIntegrationTest)
#include "integration_atspi.moc"

// The AT-SPI backend against real applications in a private headless session.
#include "menu/AccessibilityService.h"
#include "menu/MenuItemPress.h"
#include "platform/linux/AtspiAccessibility.h"
#include "support/FakeWorkspace.h"
#include "support/LaunchedApplication.h"
#include "support/ManualClock.h"

#include <QElapsedTimer>
#include <QTest>

#include <csignal>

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

}  // namespace

class AtspiIntegrationTest : public QObject {
    Q_OBJECT
private:
    AtspiAccessibility accessibility;
    FakeWorkspace workspace;
    ManualClock clock;

    bool registered(pid_t pid) {
        const auto apps = accessibility.registeredApplications();
        return std::any_of(apps.begin(), apps.end(), [pid](const auto& app) { return app.pid == pid; });
    }

    QList<MenuItem> readMenus(AccessibilityService& service, pid_t pid) {
        return service.getMenuItems(RunningApplication{pid, QStringLiteral("App"), std::nullopt});
    }

private Q_SLOTS:
    void gtkApplicationMenusAreReadWithPathsShortcutsAndStates() {
        LaunchedApplication galculator(QStringLiteral("galculator"));
        QVERIFY(LaunchedApplication::waitFor([&] { return registered(galculator.pid()); }));
        QVERIFY(accessibility.isProcessTrusted());
        AccessibilityService service(accessibility, workspace, clock);
        const QList<MenuItem> items = readMenus(service, galculator.pid());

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
        QCOMPARE(pressMenuItemElement(*functions, accessibility), PressOutcome::PressedWhileDisabled);
        QVERIFY(!windowShown(QStringLiteral("About")));
        const MenuItem* about = findItem(items, QStringLiteral("Help → About"));
        QCOMPARE(pressMenuItemElement(*about, accessibility), PressOutcome::Pressed);
        QVERIFY(LaunchedApplication::waitFor([] { return windowShown(QStringLiteral("About")); }));
    }

    void toolkitCacheGivesTheSameItemsAsAskingEveryObject() {
        LaunchedApplication mousepad(QStringLiteral("mousepad"));
        QVERIFY(LaunchedApplication::waitFor([&] { return registered(mousepad.pid()); }));
        QTest::qWait(300);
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

    void anApplicationThatStopsAnsweringDoesNotHangARead() {
        LaunchedApplication galculator(QStringLiteral("galculator"));
        QVERIFY(LaunchedApplication::waitFor([&] { return registered(galculator.pid()); }));
        AccessibilityService service(accessibility, workspace, clock);
        QVERIFY(!readMenus(service, galculator.pid()).isEmpty());
        const ElementRef app = accessibility.applicationElement(galculator.pid());
        QVERIFY(app);
        ::kill(galculator.pid(), SIGSTOP);
        clock.advanceSeconds(3);
        QElapsedTimer timer;
        timer.start();
        const AttributeRead menuBar = accessibility.copyAttributeValue(app, AXAttribute::MenuBar);
        QVERIFY(!menuBar.succeeded());
        QVERIFY2(timer.elapsed() < 5000, "a stopped application held the read");  // bound, not a speed goal
        ::kill(galculator.pid(), SIGCONT);
    }

    void unknownProcessHasNoApplication() { QVERIFY(!accessibility.applicationElement(pid_t(999999))); }
};

QTEST_GUILESS_MAIN(AtspiIntegrationTest)
#include "integration_atspi.moc"

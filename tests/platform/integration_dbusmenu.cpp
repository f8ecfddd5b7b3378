// The dbusmenu source against our test registrar (tests/fixtures/menu_registrar.py) and the Qt fixture, whose
// Qt exports its menu bar over com.canonical.dbusmenu when a registrar runs as it starts; and against the
// registrar's own misbehaving menus, which a read must survive within its bounds.
#include "menu/AccessibilityService.h"
#include "menu/MenuItemPress.h"
#include "menu/MenuTreeItems.h"
#include "platform/linux/atspi/AtspiAccessibility.h"
#include "platform/linux/dbusmenu/DbusmenuSource.h"
#include "platform/linux/x11/X11TopWindowLookup.h"
#include "support/FakeWorkspace.h"
#include "support/LaunchedApplication.h"
#include "support/ManualClock.h"
#include "support/MenuRegistrar.h"
#include "support/ProgramRun.h"
#include "support/ShellOutput.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace cv;
using namespace cv::testing;

namespace {

using namespace std::chrono_literals;

// "File → Export → PDF…  Ctrl+Shift+E", with " (disabled)" for an item the user cannot use.
QStringList listing(const QList<MenuItem>& items) {
    QStringList lines;
    for (const MenuItem& item : items) {
        QString line = item.pathKey();
        if (item.shortcut) {
            line += QStringLiteral("  ") + *item.shortcut;
        }
        if (!item.isEnabled) {
            line += QStringLiteral(" (disabled)");
        }
        lines.append(line);
    }
    return lines;
}

// What the Qt fixture defines (tests/fixtures/menu_fixture), as the user sees it.
const QStringList fixtureListing = {
    QStringLiteral("File → New  Ctrl+N"),
    QStringLiteral("File → Open…  Ctrl+O"),
    QStringLiteral("File → Export → PDF…  Ctrl+Shift+E"),
    QStringLiteral("File → Export → PNG"),
    QStringLiteral("File → Save As…  Ctrl+Shift+S"),
    QStringLiteral("File → Quit  Ctrl+Q"),
    QStringLiteral("Edit → Undo  Ctrl+Z"),
    QStringLiteral("Edit → Redo  Ctrl+Shift+Z"),
    QStringLiteral("Edit → Delete  Delete"),
    QStringLiteral("Edit → Disabled Item (disabled)"),
    QStringLiteral("Edit → Mnemonic Only"),
    QStringLiteral("View → Show Toolbar"),
    QStringLiteral("View → Small"),
    QStringLiteral("View → Large"),
    QStringLiteral("View → Refresh  F5"),
    QStringLiteral("View → Full Screen  Ctrl+Shift+F11"),
    QStringLiteral("Tools → Write Marker"),
};

}  // namespace

class DbusmenuIntegrationTest : public QObject {
    Q_OBJECT
private:
    FakeWorkspace workspace;
    ManualClock clock;

    // The fixture's menus once the source lists them all (Qt exports them a moment after the window).
    QList<MenuItem> waitForFixtureMenus(DbusmenuSource& source, pid_t pid) {
        QList<MenuItem> items;
        LaunchedApplication::waitFor(
            [&] {
                items = itemsOf(readTree(source, pid), pid).items;
                return itemAt(items, QStringLiteral("Tools → Write Marker")) != nullptr;
            },
            15s);
        return items;
    }

private Q_SLOTS:
    // Every item the fixture defines, with its shortcut and state, the same as the accessibility bus reads;
    // the check items typed as such, nothing missing, nothing said to be filled on opening.
    void readsTheQtFixtureAsItDefinesItsMenus() {
        MenuRegistrar registrar;
        QVERIFY(registrar.ready());
        LaunchedApplication fixture(QStringLiteral(CINDERVAULT_FIXTURE_PATH));
        QVERIFY(waitForOutputLine(fixture, "ready"));
        DbusmenuSource source(x11TopWindowLookup());
        QCOMPARE(listing(waitForFixtureMenus(source, fixture.pid())), fixtureListing);

        const std::variant<MenuTree, AXError> read = readTree(source, fixture.pid());
        const MenuTree& tree = std::get<MenuTree>(read);
        QCOMPARE(tree.filling, MenuFilling::Whole);
        QVERIFY(!tree.incomplete);
        QCOMPARE(tree.entries.size(), 4);
        const MenuNode& view = tree.entries.at(2);
        QCOMPARE(view.title, QStringLiteral("View"));
        QCOMPARE(view.children.at(0).kind, MenuNode::Kind::CheckItem);  // Show Toolbar, a check mark
        QCOMPARE(view.children.at(1).kind, MenuNode::Kind::CheckItem);  // Small, a radio item
        QCOMPARE(view.children.at(3).kind, MenuNode::Kind::Item);       // Refresh

        AtspiAccessibility accessibility;
        const QList<MenuItem> bus = onWorkerThread([&] {
            AccessibilityService service(accessibility, workspace, clock);
            return service.getMenuItems(applicationOf(fixture.pid()));
        });
        QCOMPARE(listing(bus), fixtureListing);
    }

    // The handles press the item in the application and ask its state afresh; a disabled item is not pressed.
    void pressesRunTheItem() {
        MenuRegistrar registrar;
        QVERIFY(registrar.ready());
        QTemporaryDir scratch;
        const QString marker = scratch.filePath(QStringLiteral("marker"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CINDERVAULT_FIXTURE_MARKER"), marker);
        LaunchedApplication fixture(QStringLiteral(CINDERVAULT_FIXTURE_PATH),
                                    {QStringLiteral("--marker-on-trigger")}, environment);
        QVERIFY(waitForOutputLine(fixture, "ready"));
        DbusmenuSource source(x11TopWindowLookup());
        const QList<MenuItem> items = waitForFixtureMenus(source, fixture.pid());
        AtspiAccessibility accessibility;

        const MenuItem* write = itemAt(items, QStringLiteral("Tools → Write Marker"));
        QVERIFY(write);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(onWorkerThread([&] { return pressMenuItemElement(*write, accessibility); }),
                 PressOutcome::Pressed);
        qInfo("press: %lld ms", timer.elapsed());
        const auto markerLines = [&] {
            QFile file(marker);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        QVERIFY(
            LaunchedApplication::waitFor([&] { return markerLines() == QStringLiteral("Write Marker\n"); }));

        const MenuItem* export_ = itemAt(items, QStringLiteral("File → Export → PNG"));
        QVERIFY(export_);
        QCOMPARE(onWorkerThread([&] { return pressMenuItemElement(*export_, accessibility); }),
                 PressOutcome::Pressed);
        QVERIFY(LaunchedApplication::waitFor(
            [&] { return markerLines() == QStringLiteral("Write Marker\nPNG\n"); }));

        const MenuItem* disabled = itemAt(items, QStringLiteral("Edit → Disabled Item"));
        QVERIFY(disabled);
        QCOMPARE(onWorkerThread([&] { return pressMenuItemElement(*disabled, accessibility); }),
                 PressOutcome::Disabled);
    }

    // The reader asks the accessibility bus and this source side by side; an application not on the bus (its
    // accessibility not switched on) is read through the registrar alone, by the command line too.
    void theCommandLineReadsAnApplicationOnlyTheRegistrarKnows() {
        MenuRegistrar registrar;
        QVERIFY(registrar.ready());
        LaunchedApplication onBus(QStringLiteral(CINDERVAULT_FIXTURE_PATH));  // so the bus has an application
        QVERIFY(waitForOutputLine(onBus, "ready"));
        QTemporaryDir scratch;
        const QString marker = scratch.filePath(QStringLiteral("marker"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
        environment.insert(QStringLiteral("CINDERVAULT_FIXTURE_MARKER"), marker);
        LaunchedApplication offBus(QStringLiteral(CINDERVAULT_FIXTURE_PATH), {}, environment);
        QVERIFY(waitForOutputLine(offBus, "ready"));
        DbusmenuSource source(x11TopWindowLookup());
        QCOMPARE(listing(waitForFixtureMenus(source, offBus.pid())), fixtureListing);

        qputenv("QT_LOGGING_RULES", "cindervault.menu.debug=true");
        const ProgramRun menus =
            runProgram(QStringLiteral(CINDERVAULT_CLI_PATH),
                       {QStringLiteral("menus"), QStringLiteral("--pid"), QString::number(offBus.pid())});
        qunsetenv("QT_LOGGING_RULES");
        QCOMPARE(menus.exitCode, 0);
        QStringList expected;
        for (const QString& line : fixtureListing) {
            expected.append(
                QString(line).replace(QStringLiteral(" (disabled)"), QStringLiteral("  (disabled)")));
        }
        QCOMPARE(menus.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
        QVERIFY2(menus.err.contains(QStringLiteral("from \"dbusmenu\" : 17 items (used)")),
                 qPrintable(menus.err));
        QVERIFY2(menus.err.contains(QStringLiteral("from \"accessibility\" : 0 items")),
                 qPrintable(menus.err));

        const ProgramRun run = runProgram(QStringLiteral(CINDERVAULT_CLI_PATH),
                                          {QStringLiteral("run"), QStringLiteral("Tools → Write Marker"),
                                           QStringLiteral("--pid"), QString::number(offBus.pid())});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(LaunchedApplication::waitFor([&] {
            QFile file(marker);
            return file.open(QIODevice::ReadOnly) && file.readAll() == "Write Marker\n";
        }));
    }

    // A registrar that names another process's menus for this one's window is not believed: the source
    // checks who owns the service, and gives nothing rather than the other's menus.
    void anotherProcesssMenusAreNotTaken() {
        MenuRegistrar registrar;
        QVERIFY(registrar.ready());
        LaunchedApplication mine(QStringLiteral(CINDERVAULT_FIXTURE_PATH));
        QVERIFY(waitForOutputLine(mine, "ready"));
        LaunchedApplication other(QStringLiteral(CINDERVAULT_FIXTURE_PATH),
                                  {QStringLiteral("--items"), QStringLiteral("3")});
        QVERIFY(waitForOutputLine(other, "ready"));
        DbusmenuSource source(x11TopWindowLookup());
        QCOMPARE(waitForFixtureMenus(source, mine.pid()).size(), 17);
        QCOMPARE(waitForFixtureMenus(source, other.pid()).size(), 20);

        const std::optional<quint32> myWindow =
            onWorkerThread([&] { return x11TopWindowLookup()(mine.pid()); });
        QVERIFY(myWindow);
        std::optional<std::tuple<quint32, QString, QString>> others;
        for (const auto& registration : registrations()) {
            if (ownerOf(std::get<1>(registration)) == other.pid()) {
                others = registration;
            }
        }
        QVERIFY(others);
        // My window, registered (as a lying registrar would say) with the other's menus; and the other's
        // menus under a well-known name of the registrar's own.
        QCOMPARE(sessionCall(registrarName, QStringLiteral("/com/canonical/AppMenu/Registrar"),
                             QStringLiteral("org.cindervault.TestRegistrar"), QStringLiteral("Claim"),
                             {*myWindow, std::get<1>(*others),
                              QVariant::fromValue(QDBusObjectPath(std::get<2>(*others)))})
                     .type(),
                 QDBusMessage::ReplyMessage);
        QCOMPARE(sessionCall(
                     registrarName, QStringLiteral("/com/canonical/AppMenu/Registrar"),
                     QStringLiteral("org.cindervault.TestRegistrar"), QStringLiteral("Claim"),
                     {quint32(7), registrarName, QVariant::fromValue(QDBusObjectPath(std::get<2>(*others)))})
                     .type(),
                 QDBusMessage::ReplyMessage);
        const std::variant<MenuTree, AXError> read = readTree(source, mine.pid());
        QVERIFY(std::holds_alternative<AXError>(read));
        QCOMPARE(std::get<AXError>(read), AXError::NoValue);
        QCOMPARE(itemsOf(readTree(source, other.pid()), other.pid()).items.size(), 20);
        // The registrar's own process owns a name the list gives, but serves no menu there.
        QCOMPARE(std::get<AXError>(readTree(source, registrar.pid())), AXError::NoValue);
    }

    // Where no registrar runs there is nothing to read, and a read never starts one, even where the bus
    // could start one by activation (a registrar changes how applications started later draw their menus).
    void withoutARegistrarNothingIsReadAndNoneIsStarted() {
        LaunchedApplication fixture(QStringLiteral(CINDERVAULT_FIXTURE_PATH));
        QVERIFY(waitForOutputLine(fixture, "ready"));
        QTemporaryDir scratch;
        const QString started = scratch.filePath(QStringLiteral("started"));
        const QString services = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/dbus-1/services");
        QVERIFY(QDir().mkpath(services));
        QFile file(services + QStringLiteral("/com.canonical.AppMenu.Registrar.service"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(
                       "[D-BUS Service]\nName=com.canonical.AppMenu.Registrar\nExec=/bin/sh -c 'touch %1; "
                       "exec /usr/bin/python3 %2'\n")
                       .arg(started, QStringLiteral(CINDERVAULT_MENU_REGISTRAR_PATH))
                       .toUtf8());
        file.close();
        QCOMPARE(sessionCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                             QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReloadConfig"))
                     .type(),
                 QDBusMessage::ReplyMessage);

        DbusmenuSource source(x11TopWindowLookup());
        const std::variant<MenuTree, AXError> read = readTree(source, fixture.pid());
        QVERIFY(std::holds_alternative<AXError>(read));
        QCOMPARE(std::get<AXError>(read), AXError::NoValue);
        QVERIFY(onWorkerThread([&] { return source.registeredProcesses(); }).isEmpty());
        // A call that had let the bus start the registrar would have waited for it and had its answer.
        QVERIFY(!QFile::exists(started));
        QVERIFY(!nameHasOwner(registrarName));

        // The activation file works: a call that lets the bus start the service does start it.
        QVERIFY(LaunchedApplication::runToEnd(
            QStringLiteral("dbus-send"),
            {QStringLiteral("--session"), QStringLiteral("--print-reply"),
             QStringLiteral("--dest=") + registrarName, QStringLiteral("/com/canonical/AppMenu/Registrar"),
             QStringLiteral("com.canonical.AppMenu.Registrar.GetMenus")}));
        QVERIFY(QFile::exists(started));
        const pid_t activated = ownerOf(registrarName);
        QVERIFY(activated > 0);
        QFile::remove(file.fileName());
        ::kill(activated, SIGTERM);
        QVERIFY(LaunchedApplication::waitFor([] { return !nameHasOwner(registrarName); }));
    }

    // Menus that misbehave: each read ends within its bounds, with what it could take.
    void aDeepMenuIsFollowedOnlyAsDeepAsTheReadGoes() {
        MenuRegistrar registrar({QStringLiteral("--menu"), QStringLiteral("deep")});
        QVERIFY(registrar.ready());
        DbusmenuSource::Limits limits;
        limits.maximumDepth = 8;
        DbusmenuSource source({}, limits);
        const std::variant<MenuTree, AXError> read = readTree(source, registrar.pid());
        const QList<MenuItem> items = itemsOf(read, registrar.pid()).items;
        QVERIFY(!items.isEmpty());
        QCOMPARE(items.first().pathKey(), QStringLiteral("Deep → Level 1 → Item 1"));
        QVERIFY(std::none_of(items.begin(), items.end(), [](const MenuItem& item) {
            return item.title == QStringLiteral("Bottom Item") || item.menuPath.size() > 8;
        }));
        // Deeper than followed is not empty: no menu is counted as not filled.
        QCOMPARE(std::get<MenuTree>(read).filling, MenuFilling::Whole);

        DbusmenuSource whole;  // as deep as D-Bus lets a message nest, within the default bound
        const QList<MenuItem> all = itemsOf(readTree(whole, registrar.pid()), registrar.pid()).items;
        QVERIFY(std::any_of(all.begin(), all.end(), [](const MenuItem& item) {
            return item.title == QStringLiteral("Bottom Item");
        }));
    }

    void aHugeMenuIsTakenUpToTheNodeBound() {
        MenuRegistrar registrar({QStringLiteral("--menu"), QStringLiteral("wide")});
        QVERIFY(registrar.ready());
        DbusmenuSource::Limits limits;
        limits.callTimeout = 10s;  // the answer itself is large: it is the node bound that is tested
        limits.readDeadline = 20s;
        DbusmenuSource source({}, limits);
        QElapsedTimer timer;
        timer.start();
        const std::variant<MenuTree, AXError> read = readTree(source, registrar.pid());
        qInfo("100 000 items offered: %lld ms", timer.elapsed());
        const MenuTree& tree = std::get<MenuTree>(read);
        QVERIFY(tree.incomplete);
        const QList<MenuItem> items = itemsOf(read, registrar.pid()).items;
        QVERIFY(items.size() > 1000);
        QVERIFY(items.size() < DbusmenuSource::Limits{}.maximumNodes);
    }

    void aMenuThatDoesNotAnswerCostsOneBoundedWait() {
        MenuRegistrar registrar({QStringLiteral("--menu"), QStringLiteral("slow")});
        QVERIFY(registrar.ready());
        DbusmenuSource::Limits limits;
        limits.callTimeout = 500ms;
        DbusmenuSource source({}, limits);
        QElapsedTimer timer;
        timer.start();
        const std::variant<MenuTree, AXError> read = readTree(source, registrar.pid());
        qInfo("a menu that does not answer: %lld ms", timer.elapsed());
        QCOMPARE(std::get<AXError>(read), AXError::CannotComplete);
        QVERIFY(timer.elapsed() < 2000);
    }

    // An application that replaces its submenus every time they are shown is shown them a few rounds only.
    void menusRebuiltOnEveryShowingAreShownABoundedNumberOfRounds() {
        MenuRegistrar registrar({QStringLiteral("--menu"), QStringLiteral("refill")});
        QVERIFY(registrar.ready());
        DbusmenuSource source;
        QElapsedTimer timer;
        timer.start();
        const QList<MenuItem> items = itemsOf(readTree(source, registrar.pid()), registrar.pid()).items;
        qInfo("menus rebuilt on every showing: %lld ms", timer.elapsed());
        // Generation 0 is read first; each of the three rounds shows what the one before found.
        QCOMPARE(listing(items), (QStringList{QStringLiteral("Refilled → Menu 0 → Item 3.0"),
                                              QStringLiteral("Refilled → Menu 1 → Item 3.1"),
                                              QStringLiteral("Refilled → Menu 2 → Item 3.2")}));
    }

    // A menu the application leaves empty once shown may be filled later: the tree does not say it is empty.
    void aMenuLeftEmptyAfterShowingIsCountedAsNotFilled() {
        MenuRegistrar registrar({QStringLiteral("--menu"), QStringLiteral("late")});
        QVERIFY(registrar.ready());
        DbusmenuSource source;
        const std::variant<MenuTree, AXError> read = readTree(source, registrar.pid());
        const MenuTree& tree = std::get<MenuTree>(read);
        QCOMPARE(tree.filling, MenuFilling::OnOpening);
        const MenuTreeItems items =
            MenuTreeItems::of(tree, applicationOf(registrar.pid()), {0, platform::shortcutStyle});
        QCOMPARE(listing(items.items),
                 (QStringList{QStringLiteral("File → New"), QStringLiteral("Tools → Sort Lines")}));
        QCOMPARE(items.unfilledMenus, 1);  // File → Recent
    }
};

QTEST_GUILESS_MAIN(DbusmenuIntegrationTest)
#include "integration_dbusmenu.moc"

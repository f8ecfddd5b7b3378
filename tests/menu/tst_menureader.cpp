#include "menu/AccessibilityService.h"
#include "support/FakeAccessibility.h"
#include "support/FakeMenuSource.h"
#include "support/FakeWorkspace.h"
#include "support/ManualClock.h"

#include <QTest>

#include <future>

using namespace cv;
using namespace cv::testing;

namespace {

const QString editorMenus = QStringLiteral(R"(
Apple
  About This Mac
Editor
  About Editor
File
  New             | char=n
  -
  Export
    PDF…          | char=e mods=1
    PNG           | disabled
  Recent
  Close           | vkey=122
  Print           | char= vkey=122 mods=8
  Plain
Edit
  Undo            | char=z mods=0
)");

RunningApplication editor(pid_t pid = 100) {
    return {pid, QStringLiteral("Editor"), QStringLiteral("org.example.editor")};
}

QStringList paths(const QList<MenuItem>& items) {
    QStringList result;
    for (const MenuItem& item : items) {
        result << item.pathKey();
    }
    return result;
}

}  // namespace

class MenuReaderTest : public QObject {
    Q_OBJECT
private:
    FakeAccessibility ax;
    FakeWorkspace workspace;
    ManualClock clock;

    AccessibilityService macService() { return {ax, workspace, clock, {2, ShortcutStyle::Glyphs}}; }

private Q_SLOTS:
    void init() {
        ax.reset();
        workspace.setFrontmost(std::nullopt);
    }

    void walkListsLeavesInMenuOrder() {
        ax.addApplication(100, editorMenus);
        AccessibilityService service = macService();
        const QList<MenuItem> items = service.getMenuItems(editor());
        // The two leading entries go whatever their titles; separators, holders and an empty submenu's holder
        // ("Recent" has no children, so it is a leaf) follow the rules.
        QCOMPARE(paths(items),
                 QStringList({"File → New", "File → Export → PDF…", "File → Export → PNG", "File → Recent",
                              "File → Close", "File → Print", "File → Plain", "Edit → Undo"}));
        const MenuItem& pdf = items[1];
        QCOMPARE(pdf.title, QStringLiteral("PDF…"));
        QCOMPARE(pdf.shortcut, QStringLiteral("⇧⌘E"));
        QVERIFY(pdf.isEnabled);
        QCOMPARE(pdf.appName, QStringLiteral("Editor"));
        QCOMPARE(pdf.appBundleID, QStringLiteral("org.example.editor"));
        QVERIFY(pdf.axElement);
        QVERIFY(!items[2].isEnabled);                        // disabled items are listed
        QCOMPARE(items[4].shortcut, QStringLiteral("⌘F1"));  // virtual key when there is no character
        QCOMPARE(items[5].shortcut, QStringLiteral("F1"));   // empty character falls back to the key too
        QCOMPARE(items[6].shortcut, std::nullopt);
        QCOMPARE(items[7].shortcut, QStringLiteral("⌘Z"));
        QVERIFY(items[0].id != items[1].id);
        QCOMPARE(items[0].id.version(), QUuid::Random);
        QCOMPARE(items[0].id.variant(), QUuid::DCE);
    }

    void linuxSkipsNothingAndUsesDesktopText() {
        ax.addApplication(100, "File\n  Quit | char=q\nEdit\n  Redo | char=z mods=1\n");
        AccessibilityService service(ax, workspace, clock, {0, ShortcutStyle::Desktop});
        const QList<MenuItem> items = service.getMenuItems(editor());
        QCOMPARE(paths(items), QStringList({"File → Quit", "Edit → Redo"}));
        QCOMPARE(items[1].shortcut, QStringLiteral("Ctrl+Shift+Z"));
    }

    void unreadableOrOddAttributes() {
        ax.addApplication(100, R"(
A
B
C
  -
  Skip me | title=absent
  No role | role=absent
  Weird role | role=AXButton
  Failing title | fail=Title
  Enabled absent | enabled=absent
  Enabled text | enabled=yes
  Enabled fails | fail=Enabled
  Children fail | fail=Children
  Mods text | char=k mods=8
)");
        ax.element(100, {"C", "Mods text"})
            .attributes.insert(AXAttribute::MenuItemCmdModifiers, QStringLiteral("8"));
        AccessibilityService service = macService();
        const QList<MenuItem> items = service.getMenuItems(editor());
        QCOMPARE(paths(items), QStringList({"C → Enabled absent", "C → Enabled text", "C → Enabled fails",
                                            "C → Children fail", "C → Mods text"}));
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(!items[i].isEnabled, qPrintable(items[i].title));  // missing, other type, failed: false
        }
        QCOMPARE(items[4].shortcut, QStringLiteral("⌘K"));  // modifiers of another type count as 0
    }

    void menuBarEntrySkipRule() {
        // Position 0 and 1 go even with titles; an empty title goes at any position.
        ax.addApplication(100, "One\n  a\nTwo\n  b\nThree\n  c\n- \n  d\nFive\n  e\n");
        AccessibilityService service = macService();
        QCOMPARE(paths(service.getMenuItems(editor())), QStringList({"Three → c", "Five → e"}));
    }

    void onlySystemEntriesGiveAnEmptyListThatIsCached() {
        ax.addApplication(100, "Apple\n  About\nEditor\n  Quit\n");
        AccessibilityService service = macService();
        QVERIFY(service.getMenuItems(editor()).isEmpty());
        const int menuBarReads = ax.readCount(AXAttribute::MenuBar);
        QVERIFY(service.getMenuItems(editor()).isEmpty());
        QCOMPARE(ax.readCount(AXAttribute::MenuBar), menuBarReads);
    }

    void cacheServesSamePidForTwoSeconds() {
        ax.addApplication(100, editorMenus);
        ax.addApplication(200, "A\nB\nTools\n  Hammer\n");
        AccessibilityService service = macService();

        const QList<MenuItem> first = service.getMenuItems(editor());
        clock.advanceSeconds(1);
        const QList<MenuItem> again = service.getMenuItems(editor());
        QCOMPARE(again.first().id, first.first().id);

        clock.advanceSeconds(0.999);
        QCOMPARE(service.getMenuItems(editor()).first().id, first.first().id);
        clock.advanceSeconds(0.001);  // 2.0 s: no longer fresh
        const QList<MenuItem> fresh = service.getMenuItems(editor());
        QVERIFY(fresh.first().id != first.first().id);
        QCOMPARE(fresh.first(), first.first());

        // Another application in between replaces the cache.
        service.getMenuItems(RunningApplication{200, "Tools", std::nullopt});
        clock.advanceSeconds(0.5);
        QVERIFY(service.getMenuItems(editor()).first().id != fresh.first().id);
    }

    void clockSetBackReadsAfresh() {
        ax.addApplication(100, editorMenus);
        AccessibilityService service = macService();
        const QUuid id = service.getMenuItems(editor()).first().id;
        clock.advanceSeconds(-60);
        QVERIFY(service.getMenuItems(editor()).first().id != id);
    }

    void failedMenuBarReadLeavesCacheAlone() {
        ax.addApplication(100, editorMenus);
        ax.addApplicationWithoutMenuBar(300);
        ax.addApplicationWithoutMenuBar(301, AXError::Success);
        AccessibilityService service = macService();
        const QUuid id = service.getMenuItems(editor()).first().id;
        QVERIFY(service.getMenuItems(RunningApplication{300, {}, {}}).isEmpty());
        QVERIFY(service.getMenuItems(RunningApplication{301, {}, {}}).isEmpty());
        QVERIFY(service.getMenuItems(RunningApplication{999, {}, {}}).isEmpty());  // no such process
        QCOMPARE(service.getMenuItems(editor()).first().id, id);
    }

    // How a read ended: the whole menu, part of it, or why nothing.
    void readStatusSaysHowTheReadEnded_data() {
        QTest::addColumn<QString>("outline");  // empty: no menu bar, see menuBarRead
        QTest::addColumn<int>("menuBarRead");  // the AXError of the menu-bar read when there is no outline
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("items");
        const int complete = int(MenuReadStatus::Complete);
        QTest::newRow("whole") << editorMenus << 0 << true << complete << 8;
        QTest::newRow("empty bar is whole") << "Apple\nEditor\n" << 0 << true << complete << 0;
        QTest::newRow("a submenu unanswered")
            << "A\nB\nFile\n  New\n  Export | unanswered=Children\n    PDF\n"
            << 0 << true << int(MenuReadStatus::Partial) << 1;
        QTest::newRow("nothing answered") << "A\nB\nFile | unanswered=Children\n  New\n"
                                          << 0 << true << int(MenuReadStatus::NotAnswering) << 0;
        QTest::newRow("menu bar unanswered")
            << "" << int(AXError::CannotComplete) << true << int(MenuReadStatus::NotAnswering) << 0;
        QTest::newRow("no menu bar") << "" << int(AXError::Success) << true << int(MenuReadStatus::NoMenuBar)
                                     << 0;
        QTest::newRow("menu bar read fails")
            << "" << int(AXError::Failure) << true << int(MenuReadStatus::NoMenuBar) << 0;
        QTest::newRow("menus filled only when opened")
            << "Apple\nEditor\nFile\nEdit\n  -\nView\n"
            << 0 << true << int(MenuReadStatus::MenusNotFilled) << 0;
        QTest::newRow("one menu filled") << "Apple\nEditor\nFile\nEdit\n  Undo\n"
                                         << 0 << true << complete << 1;
        QTest::newRow("not registered") << QString() << -1 << true << int(MenuReadStatus::NotRegistered) << 0;
        QTest::newRow("accessibility off")
            << QString() << -1 << false << int(MenuReadStatus::Unavailable) << 0;
    }
    void readStatusSaysHowTheReadEnded() {
        QFETCH(QString, outline);
        QFETCH(int, menuBarRead);
        QFETCH(bool, trusted);
        QFETCH(int, status);
        QFETCH(int, items);
        if (!outline.isEmpty()) {
            ax.addApplication(100, outline);
        } else if (menuBarRead >= 0) {
            ax.addApplicationWithoutMenuBar(100, AXError(menuBarRead));
        }
        ax.trusted = trusted;
        AccessibilityService service = macService();
        const MenuRead read = service.readMenuItems(editor());
        QCOMPARE(int(read.status), status);
        QCOMPARE(read.items.size(), items);
        QCOMPARE(read.application, std::optional(editor()));
        QCOMPARE(describeMenuRead(read).isEmpty(), read.status == MenuReadStatus::Complete);
    }

    // An item in a disabled menu is disabled, whatever it says of itself; a menu whose state cannot be read
    // counts as open.
    void itemsOfADisabledMenuAreDisabled_data() {
        QTest::addColumn<QString>("outline");
        QTest::addColumn<QStringList>("disabled");
        QTest::newRow("menu-bar entry") << "A\nB\nTools | disabled\n  Run\n  More\n    Deep\n"
                                        << QStringList{"Tools → Run", "Tools → More → Deep"};
        QTest::newRow("submenu") << "A\nB\nFile\n  New\n  Export | disabled\n    PDF\n"
                                 << QStringList{"File → Export → PDF"};
        QTest::newRow("unreadable holder") << "A\nB\nFile\n  Export | enabled=absent\n    PDF\n"
                                           << QStringList{};
    }
    void itemsOfADisabledMenuAreDisabled() {
        QFETCH(QString, outline);
        QFETCH(QStringList, disabled);
        ax.addApplication(100, outline);
        AccessibilityService service = macService();
        QStringList found;
        for (const MenuItem& item : service.getMenuItems(editor())) {
            if (!item.isEnabled) {
                found.append(item.pathKey());
            }
        }
        QCOMPARE(found, disabled);
    }

    // Menus found empty are counted only where the application fills menus as they open; the advice to open
    // them is given only where that fills them for good.
    void emptyMenusAreUnfilledOnlyWhereMenusFillOnOpening_data() {
        QTest::addColumn<int>("filling");
        QTest::addColumn<int>("unfilled");
        QTest::addColumn<QString>("said");
        QTest::newRow("whole") << int(MenuFilling::Whole) << 0 << QString();
        QTest::newRow("on opening")
            << int(MenuFilling::OnOpening) << 3
            << "Editor (pid 100) fills 3 of its menus only when opened: their items are "
               "missing";
        QTest::newRow("on opening, kept")
            << int(MenuFilling::OnOpeningKept) << 3
            << "Editor (pid 100) fills 3 of its menus only when opened: their items are missing; open each "
               "menu once, then try again";
    }
    void emptyMenusAreUnfilledOnlyWhereMenusFillOnOpening() {
        QFETCH(int, filling);
        QFETCH(int, unfilled);
        QFETCH(QString, said);
        ax.addApplication(
            100, "A\nB\nFile\n  New\n  Recent\n    -\n  Export\n    PDF\nEdit\n  -\nView\n  Mode\n    -\n");
        ax.menuBar(100).attributes.insert(AXAttribute::MenuFilling, qint64(filling));
        AccessibilityService service = macService();
        const MenuRead read = service.readMenuItems(editor());
        QCOMPARE(read.status, MenuReadStatus::Complete);
        QCOMPARE(paths(read.items), (QStringList{"File → New", "File → Export → PDF"}));
        QCOMPARE(read.unfilledMenus, unfilled);
        QCOMPARE(describeMenuRead(read), said);
        QCOMPARE(service.readMenuItems(editor()).unfilledMenus, unfilled);  // from the cache too
    }

    void anUnansweredReadKeepsTheCache() {
        ax.addApplication(100, editorMenus);
        AccessibilityService service = macService();
        const QUuid id = service.getMenuItems(editor()).first().id;
        clock.advanceSeconds(1);
        ax.menuBar(100).failingReads.insert(AXAttribute::Children, AXError::CannotComplete);
        // Served from the cache while it lasts; afterwards not answering, and the cache stays for later.
        QCOMPARE(service.getMenuItems(editor()).first().id, id);
        clock.advanceSeconds(2);
        QCOMPARE(service.readMenuItems(editor()).status, MenuReadStatus::NotAnswering);
    }

    void frontmostApplicationWhenNoneGiven() {
        ax.addApplication(100, editorMenus);
        AccessibilityService service = macService();
        QVERIFY(service.getMenuItems(std::nullopt).isEmpty());  // nothing in front
        workspace.setFrontmost(RunningApplication{100, std::nullopt, std::nullopt});
        const QList<MenuItem> items = service.getMenuItems(std::nullopt);
        QCOMPARE(items.size(), 8);
        QCOMPARE(items.first().appName, QStringLiteral("Unknown"));
        QCOMPARE(items.first().appBundleID, std::nullopt);
    }

    void cyclicTreeIsWalkedOnce() {
        ax.addApplication(100, "A\nB\nFile\n  Open\n  Export\n    PDF\n");
        // The submenu lists its own ancestor menu and the menu bar entry again.
        FakeElement& exportMenu = ax.menuOf(100, {"File", "Export"});
        exportMenu.children.push_back(ax.menuOf(100, {"File"}).id());
        exportMenu.children.push_back(ax.element(100, {"File"}).id());
        AccessibilityService service = macService();
        QCOMPARE(paths(service.getMenuItems(editor())), QStringList({"File → Open", "File → Export → PDF"}));
    }

    void absurdlyDeepTreeStops() {
        ax.addApplication(100, "A\nB\nDeep\n  Level 0\n");
        FakeElement* holder = &ax.element(100, {"Deep", "Level 0"});
        for (int level = 1; level < 100000; ++level) {
            FakeElement& menu = ax.createElement("AXMenu", QString());
            FakeElement& item = ax.createElement("AXMenuItem", QStringLiteral("Level %1").arg(level));
            holder->children.push_back(menu.id());
            menu.children.push_back(item.id());
            holder = &item;
        }
        AccessibilityService service = macService();
        const QList<MenuItem> items = service.getMenuItems(editor());
        QVERIFY(items.isEmpty());  // the leaf is far beyond any sane depth
    }

    // One source per read: the one with the most items, the earlier on a tie; never a mixture.
    void theSourceWithTheMostItemsIsUsedAlone_data() {
        QTest::addColumn<QString>("accessibilityMenus");  // empty: no menu bar
        QTest::addColumn<QStringList>("modelItems");      // the source before the accessibility interface
        QTest::addColumn<QStringList>("globalItems");     // the source after it
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("paths");
        const QString twoItems = QStringLiteral("File\n  New\n  Open\n");
        QTest::newRow("model has more")
            << twoItems << QStringList{"New", "Open", "Close"} << QStringList{} << "model"
            << QStringList{"File → New", "File → Open", "File → Close"};
        QTest::newRow("tie: the earlier") << twoItems << QStringList{"A", "B"} << QStringList{"C", "D"}
                                          << "model" << QStringList{"File → A", "File → B"};
        // A model exported without the shortcuts the toolkit shows (set outside the model).
        QTest::newRow("tie: more shortcuts")
            << QStringLiteral("File\n  New | char=n mods=0\n  Open\n") << QStringList{"New", "Open"}
            << QStringList{} << "accessibility" << QStringList{"File → New", "File → Open"};
        QTest::newRow("accessibility has more")
            << twoItems << QStringList{"Quit"} << QStringList{} << "accessibility"
            << QStringList{"File → New", "File → Open"};
        QTest::newRow("no menu bar: the global menu")
            << "" << QStringList{} << QStringList{"Back"} << "global" << QStringList{"File → Back"};
    }
    void theSourceWithTheMostItemsIsUsedAlone() {
        QFETCH(QString, accessibilityMenus);
        QFETCH(QStringList, modelItems);
        QFETCH(QStringList, globalItems);
        QFETCH(QString, source);
        QFETCH(QStringList, paths);
        FakeMenuSource model(QStringLiteral("model"));
        FakeMenuSource global(QStringLiteral("global"));
        if (accessibilityMenus.isEmpty()) {
            ax.addApplicationWithoutMenuBar(100);
        } else {
            ax.addApplication(100, accessibilityMenus);
        }
        if (!modelItems.isEmpty()) {
            model.setMenu(100, QStringLiteral("File"), modelItems);
        }
        if (!globalItems.isEmpty()) {
            global.setMenu(100, QStringLiteral("File"), globalItems);
        }
        AccessibilityService service(ax, workspace, clock, {0, ShortcutStyle::Desktop},
                                     {{&model}, {&global}});
        const MenuRead read = service.readMenuItems(editor());
        QCOMPARE(read.source, source);
        QCOMPARE(::paths(read.items), paths);
        QCOMPARE(read.status, MenuReadStatus::Complete);
    }

    // The source chosen is read alone next time; once it gives nothing, every source is asked again.
    void theChosenSourceIsReadAloneUntilItGivesNothing() {
        ax.addApplication(100, "File\n  New\n");
        FakeMenuSource model(QStringLiteral("model"));
        model.setMenu(100, QStringLiteral("File"), {"New", "Open"});
        AccessibilityService service(ax, workspace, clock, {0, ShortcutStyle::Desktop}, {{&model}, {}});
        QCOMPARE(service.readMenuItems(editor()).source, QStringLiteral("model"));
        const int menuBarReads = ax.readCount(AXAttribute::MenuBar) + ax.readCount(AXAttribute::Children);
        clock.advanceSeconds(3);
        QCOMPARE(service.readMenuItems(editor()).items.size(), 2);
        QCOMPARE(ax.readCount(AXAttribute::MenuBar) + ax.readCount(AXAttribute::Children), menuBarReads);
        QCOMPARE(model.reads(), 2);

        model.setError(100, AXError::NoValue);  // the application stopped exporting its model
        clock.advanceSeconds(3);
        const MenuRead read = service.readMenuItems(editor());
        QCOMPARE(read.source, QStringLiteral("accessibility"));
        QCOMPARE(::paths(read.items), QStringList{"File → New"});
    }

    // Where no source has items, the accessibility interface's state is what the user is told.
    void withoutItemsTheAccessibilityStateIsTold() {
        FakeMenuSource model(QStringLiteral("model"));
        model.setError(100, AXError::CannotComplete);
        AccessibilityService service(ax, workspace, clock, {0, ShortcutStyle::Desktop}, {{&model}, {}});
        QCOMPARE(service.readMenuItems(editor()).status, MenuReadStatus::NotRegistered);
        ax.addApplicationWithoutMenuBar(100);
        QCOMPARE(service.readMenuItems(editor()).status, MenuReadStatus::NoMenuBar);
        // Not on the accessibility bus, but another source has its menus.
        model.setMenu(200, QStringLiteral("Go"), {"Back"});
        QCOMPARE(service.readMenuItems(RunningApplication{200, {}, {}}).items.size(), 1);
    }

    void overlappingLoadsShareTheCacheSafely() {
        for (pid_t pid = 1; pid <= 4; ++pid) {
            ax.addApplication(pid, editorMenus);
        }
        AccessibilityService service = macService();
        std::vector<std::future<QList<MenuItem>>> loads;
        for (int i = 0; i < 64; ++i) {
            loads.push_back(std::async(std::launch::async, [&service, i] {
                return service.getMenuItems(editor(pid_t(1 + i % 4)));
            }));
        }
        for (auto& load : loads) {
            QCOMPARE(load.get().size(), 8);
        }
    }
};

QTEST_GUILESS_MAIN(MenuReaderTest)
#include "tst_menureader.moc"

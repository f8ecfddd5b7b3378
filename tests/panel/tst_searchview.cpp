#include "panel/MenuItemRow.h"
#include "panel/MenuItemRowDelegate.h"
#include "panel/SearchResultsModel.h"
#include "panel/SearchView.h"
#include "support/PanelFixture.h"
#include "ui/Announcer.h"

#include <QAccessible>

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace cv;
using namespace cv::testing;

namespace {

constexpr pid_t unreadablePid = 200;
constexpr pid_t longMenuPid = 300;

QWidget* part(const SearchView& view, const char* name) {
    auto* widget = view.findChild<QWidget*>(QString::fromLatin1(name));
    if (!widget) {
        qFatal("no view part %s", name);
    }
    return widget;
}

bool shows(const SearchView& view, const char* name) {
    return part(view, name)->isVisibleTo(&view);
}

SearchView& viewOf(const SearchPanelController& controller) {
    return *controller.panel()->findChild<SearchView*>();
}

}  // namespace

class SearchViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void states_data() {
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("footer");
        QTest::addColumn<int>("menuBarRead");  // how the unreadable application's menu-bar read fails
        QTest::addColumn<QString>("emptyText");
        const QString noMatches = QStringLiteral("No matching menu items");
        const int failed = int(AXError::Failure);
        QTest::newRow("reading, with text typed")
            << true << "s" << false << "loading" << false << failed << "";
        QTest::newRow("results") << true << "s" << true << "results" << true << failed << "";
        QTest::newRow("nothing read") << false << "" << true << "noMatches" << false << failed << noMatches;
        QTest::newRow("nothing matches")
            << true << "qqq" << true << "noMatches" << true << failed << noMatches;
        // What the user can act on is said instead.
        QTest::newRow("not answering")
            << false << "s" << true << "noMatches" << false << int(AXError::CannotComplete)
            << "Monitor (pid 200) is not answering";
    }
    void states() {
        QFETCH(bool, readable);
        QFETCH(QString, text);
        QFETCH(bool, loaded);
        QFETCH(QString, content);
        QFETCH(bool, footer);
        QFETCH(int, menuBarRead);
        QFETCH(QString, emptyText);
        SearchFixture f;
        f.accessibility.addApplicationWithoutMenuBar(unreadablePid, AXError(menuBarRead));
        auto search = f.makeViewModel(
            readable ? SearchFixture::editor()
                     : RunningApplication{unreadablePid, QStringLiteral("Monitor"), std::nullopt});
        SearchView view(*search, f.clock);
        search->setSearchText(text);  // the read is handed back only once the event loop runs
        if (loaded) {
            QTRY_VERIFY(!search->isLoading());
        }
        for (const char* name : {"loading", "results", "noMatches"}) {
            QCOMPARE(shows(view, name), content == QLatin1String(name));
        }
        QCOMPARE(shows(view, "footer"), footer);
        if (footer) {
            QVERIFY(view.findChild<QLabel*>("footerSource")->text().contains("<b>Editor</b>"));
            QCOMPARE(view.findChild<QLabel*>("footerHints")->text(),
                     QStringLiteral("↑↓ Navigate  ⏎ Execute  ⎋ Close  Click to select"));
        }
        if (content == QLatin1String("noMatches")) {
            QCOMPARE(view.findChild<QLabel*>("noMatches")->text(), emptyText);
        }
    }

    // A status text is shown whole, wrapped to the panel's width: none of it is cut, at any length.
    void aStatusTextIsShownWhole_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("short") << QStringLiteral("Monitor");
        QTest::newRow("wraps") << QStringLiteral(
            "System Monitor with a window name far too long for one line of it");
    }
    void aStatusTextIsShownWhole() {
        QFETCH(QString, name);
        PanelFixture f;
        f.accessibility.addApplicationWithoutMenuBar(unreadablePid, AXError::CannotComplete);
        auto controller = f.showLoaded(RunningApplication{unreadablePid, name, std::nullopt});
        auto* status = controller->panel()->findChild<QLabel*>("noMatches");
        QTRY_VERIFY(status->isVisible());
        QVERIFY(status->text().endsWith(QStringLiteral("is not answering")));
        const QRect room = status->contentsRect();
        const QRect needed =
            status->fontMetrics().boundingRect(room, Qt::TextWordWrap | Qt::AlignCenter, status->text());
        QVERIFY2(room.contains(needed), qPrintable(QStringLiteral("%1×%2 given, %3×%4 needed")
                                                       .arg(room.width())
                                                       .arg(room.height())
                                                       .arg(needed.width())
                                                       .arg(needed.height())));
    }

    // The footer names the application whole where it fits, and only what does not fit is elided; a read cut
    // short says so there.
    void footerNamesTheApplication() {
        SearchFixture f;
        f.accessibility.menuBar(SearchFixture::editorPid)
            .children.push_back(
                f.accessibility.createElement(QStringLiteral("AXMenuItem"), QStringLiteral("Help")).id());
        f.accessibility.menuOf(SearchFixture::editorPid, {"Edit"})
            .failingReads.insert(AXAttribute::Children, AXError::CannotComplete);
        auto search = f.makeViewModel();
        SearchView view(*search, f.clock);
        view.resize(600, 400);
        view.show();
        QTRY_VERIFY(!search->isLoading());
        QCOMPARE(search->readStatus(), MenuReadStatus::Partial);
        auto* source = view.findChild<QLabel*>("footerSource");
        QTRY_VERIFY(source->text().contains(QStringLiteral("<b>Editor</b>")));
        QVERIFY(source->text().startsWith(QStringLiteral("Menus from: ")));
        QVERIFY(source->text().contains(QStringLiteral("incomplete")));
        // Narrow: the name gives way, the words before it stay.
        view.resize(330, 400);
        QTRY_VERIFY(!source->text().contains(QStringLiteral("<b>Editor</b>")));
        QVERIFY(source->text().startsWith(QStringLiteral("Menus from: ")));
    }

    // Menus not yet filled are counted beside the name.
    void footerCountsMenusNotFilled() {
        SearchFixture f;
        f.accessibility.menuBar(SearchFixture::editorPid)
            .attributes.insert(AXAttribute::MenuFilling, qint64(MenuFilling::OnOpeningKept));
        f.accessibility.menuBar(SearchFixture::editorPid)
            .children.push_back(
                f.accessibility.createElement(QStringLiteral("AXMenuItem"), QStringLiteral("Help")).id());
        auto search = f.makeViewModel();
        SearchView view(*search, f.clock);
        view.resize(600, 400);
        view.show();
        QTRY_VERIFY(!search->isLoading());
        QCOMPARE(search->readOutcome().unfilledMenus, 1);
        auto* source = view.findChild<QLabel*>("footerSource");
        QTRY_VERIFY(source->text().endsWith(QStringLiteral("<b>Editor</b> (1 menu not filled)")));
    }

    void clearButtonFollowsTheText() {
        SearchFixture f;
        auto search = f.makeViewModel();
        QTRY_VERIFY(!search->isLoading());
        SearchView view(*search, f.clock);
        auto* field = view.findChild<QLineEdit*>("searchField");
        QCOMPARE(field->placeholderText(), QStringLiteral("Search menu items…"));
        QVERIFY(!shows(view, "clearButton"));
        QTest::keyClick(field, 's');
        QVERIFY(shows(view, "clearButton"));
        QCOMPARE(search->searchText(), QStringLiteral("s"));
        QTest::keyClick(field, Qt::Key_Backspace);
        QVERIFY(!shows(view, "clearButton"));
        QTest::keyClicks(field, "sa");
        search->moveSelection(+1);
        QTest::mouseClick(view.findChild<QToolButton*>("clearButton"), Qt::LeftButton);
        QCOMPARE(search->searchText(), QString());
        QCOMPARE(field->text(), QString());
        QCOMPARE(search->selectedIndex(), 0);
        QVERIFY(!shows(view, "clearButton"));
    }

    void rowsShowTitleOverParentPath() {
        SearchFixture f;
        auto search = f.makeViewModel();
        QTRY_VERIFY(!search->isLoading());
        SearchResultsModel model(*search);
        const MenuItemRow row;
        const QRectF cell(0, 0, 584, row.cellHeight());

        search->setSearchText("pdf");
        QCOMPARE(model.rowCount(), 1);
        const QModelIndex pdf = model.index(0);
        QCOMPARE(pdf.data(Qt::DisplayRole).toString(), QStringLiteral("PDF…"));
        QCOMPARE(pdf.data(SearchResultsModel::ParentPathRole).toString(), QStringLiteral("File → Export"));
        QCOMPARE(pdf.data(SearchResultsModel::MatchedRangesRole).value<QList<TextRange>>(),
                 (QList<TextRange>{TextRange{0, 3}}));
        const MenuItemRow::Layout layout = row.layout(MenuItemRowDelegate::contentOf(pdf), cell);
        QCOMPARE(layout.title.text, QStringLiteral("PDF…"));
        QVERIFY(layout.parentPath);
        QCOMPARE(layout.parentPath->text, QStringLiteral("File → Export"));
        QVERIFY(layout.parentPath->rect.top() >= layout.title.rect.bottom());
        QVERIFY(cell.contains(layout.parentPath->rect));
        QVERIFY(!layout.shortcut);

        search->setSearchText("save as");
        const MenuItemRow::Layout saveAs = row.layout(MenuItemRowDelegate::contentOf(model.index(0)), cell);
        QVERIFY(saveAs.shortcut);
        QCOMPARE(saveAs.shortcut->text, QStringLiteral("Ctrl+Shift+S"));
        QVERIFY(cell.contains(saveAs.badge));
    }

    // The rows as a screen reader reads them from the list's accessible object: said with their path and
    // shortcut, the selected one SELECTED, a disabled one saying so and not enabled. Up and Down move a
    // screen reader's focus to the selected row; typing gives it back to the field.
    void rowsAreReadAsAScreenReaderReadsThem() {
        constexpr pid_t writerPid = 400;
        SearchFixture f;
        f.accessibility.addApplication(writerPid, QStringLiteral(R"(
File
  Save         | char=s
  Export
    PDF…
Edit
  Paste        | char=v disabled
)"));
        auto search = f.makeViewModel(RunningApplication{writerPid, QStringLiteral("Writer"), std::nullopt});
        SearchView view(*search, f.clock);
        auto* field = view.findChild<QLineEdit*>("searchField");
        QCOMPARE(field->accessibleName(), QStringLiteral("Search the menus of Writer"));
        QTRY_VERIFY(!search->isLoading());
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view.results());
        QCOMPARE(list->role(), QAccessible::List);
        QStringList names;
        for (int row = 0; row < list->childCount(); ++row) {
            QCOMPARE(list->child(row)->role(), QAccessible::ListItem);
            QCOMPARE(list->indexOfChild(list->child(row)), row);
            names << list->child(row)->text(QAccessible::Name);
        }
        QCOMPARE(names,
                 QStringList({"Save, File, Ctrl+S", "PDF…, File, Export", "Paste, Edit, Ctrl+V, disabled"}));
        QVERIFY(list->child(0)->state().selected);
        QVERIFY(!list->child(1)->state().selected);
        QVERIFY(list->child(2)->state().disabled);
        QVERIFY(!list->child(0)->state().disabled);
        QVERIFY(!list->child(0)->state().focused);

        search->moveSelection(+1);
        QVERIFY(list->child(1)->state().selected);
        QVERIFY(list->child(1)->state().focused);
        QVERIFY(!list->child(0)->state().selected);
        search->setSearchText(QStringLiteral("p"));
        for (int row = 0; row < list->childCount(); ++row) {
            QVERIFY(!list->child(row)->state().focused);
        }
    }

    // What a screen reader is told: the settled state only, once typing pauses, and only when it changed.
    void theSettledStateIsTold() {
        SearchFixture f;
        auto search = f.makeViewModel();
        SearchView view(*search, f.clock);
        const auto* announcer = view.findChild<Announcer*>();
        const auto told = [&] { return announcer->lastAnnounced(); };
        QTRY_VERIFY(!search->isLoading());
        QCOMPARE(told(), QString());
        f.clock.advance(SearchView::announcementDelay);
        QCOMPARE(told(), QStringLiteral("7 menu items"));

        const std::chrono::milliseconds keystroke =
            SearchView::announcementDelay - std::chrono::milliseconds(100);
        search->setSearchText(QStringLiteral("s"));
        f.clock.advance(keystroke);
        search->setSearchText(QStringLiteral("sa"));
        f.clock.advance(keystroke);
        QCOMPARE(told(), QStringLiteral("7 menu items"));
        search->setSearchText(QStringLiteral("sav"));
        f.clock.advance(SearchView::announcementDelay);
        QCOMPARE(told(), QStringLiteral("2 menu items"));
        search->setSearchText(QStringLiteral("save a"));
        f.clock.advance(SearchView::announcementDelay);
        QCOMPARE(told(), QStringLiteral("1 menu item"));
        search->setSearchText(QStringLiteral("qqq"));
        f.clock.advance(SearchView::announcementDelay);
        QCOMPARE(told(), QStringLiteral("No matching menu items"));
    }

    void rowWithoutParentAndWithLongTitle() {
        const MenuItemRow row;
        const QRectF cell(0, 0, 584, row.cellHeight());
        const QString longTitle(200, QLatin1Char('W'));
        const MenuItemRow::Layout layout = row.layout({longTitle, "", "Ctrl+Q", {{0, 3}}, true}, cell);
        QVERIFY(!layout.parentPath);
        QCOMPARE(layout.title.rect.center().y(), layout.background.center().y());
        QVERIFY(layout.title.text.endsWith(QChar(0x2026)));  // cut short, clear of the badge
        QVERIFY(layout.title.rect.right() < layout.badge.left());
    }

    void clickRunsTheRowAtOnce() {
        PanelFixture f;
        auto controller = f.showLoaded();
        QTest::keyClick(controller->panel()->windowHandle(), 's');
        const QList<RankedResult> results = controller->searchViewModel()->filteredItems();
        QVERIFY(results.size() >= 3);
        const MenuItem third = *results[2].item;
        QListView* list = viewOf(*controller).results();

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(2, 0)).center());

        QVERIFY(!controller->panel());
        QCOMPARE(f.events.events.size(), 2);
        QCOMPARE(f.events.events[0].properties.value("result_count"), QVariant(qint64(results.size())));
        QCOMPARE(f.events.events[1].properties.value("rank_position"), QVariant(qint64(2)));
        QCOMPARE(f.workspace.activated.size(), 1);
        f.clock.advance(SearchViewModel::pressDelay - std::chrono::milliseconds(1));
        QVERIFY(f.accessibility.presses().isEmpty());  // the press waits for its delay
        f.clock.advance(std::chrono::milliseconds(1));
        QTRY_COMPARE(f.accessibility.presses(),
                     QList<int>{f.accessibility.element(SearchFixture::editorPid, third.menuPath).id()});
    }

    void selectedRowIsKeptCentred() {
        PanelFixture f;
        QString outline = QStringLiteral("Long\n");
        for (int i = 0; i < 60; ++i) {
            outline += QStringLiteral("  Item %1\n").arg(i);
        }
        f.accessibility.addApplication(longMenuPid, outline);
        auto controller = f.showLoaded(RunningApplication{longMenuPid, QStringLiteral("Long"), std::nullopt});
        QListView* list = viewOf(*controller).results();
        QScrollBar* bar = list->verticalScrollBar();
        const auto offCentre = [list](int row) {
            return list->visualRect(list->model()->index(row, 0)).center().y() -
                   list->viewport()->height() / 2;
        };
        for (int i = 0; i < 30; ++i) {
            QTest::keyClick(controller->panel()->windowHandle(), Qt::Key_Down);
        }
        QCOMPARE(controller->searchViewModel()->selectedIndex(), 30);
        QTRY_VERIFY(qAbs(offCentre(30)) <= 1);

        QSignalSpy scrolled(bar, &QScrollBar::valueChanged);
        QTest::keyClick(controller->panel()->windowHandle(), Qt::Key_Down);
        QTRY_VERIFY(qAbs(offCentre(31)) <= 1);
        QVERIFY2(scrolled.size() > 1, "the list jumped instead of scrolling smoothly");

        QTest::keyClick(controller->panel()->windowHandle(), Qt::Key_Up);
        QTest::keyClick(controller->panel()->windowHandle(), Qt::Key_Up);
        QTRY_VERIFY(qAbs(offCentre(29)) <= 1);
    }

    void paintsThePanel() {
        PanelFixture f;
        auto controller = f.showLoaded();
        QTest::keyClick(controller->panel()->windowHandle(), 's');
        QTest::keyClick(controller->panel()->windowHandle(), Qt::Key_Down);
        const auto scrolls = viewOf(*controller).results()->findChildren<QPropertyAnimation*>();
        QTRY_VERIFY(std::none_of(scrolls.begin(), scrolls.end(), [](const QPropertyAnimation* scroll) {
            return scroll->state() == QAbstractAnimation::Running;
        }));  // the selection's scroll settles
        const QImage shot = controller->panel()->grab().toImage();
        QVERIFY(shot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/search-panel.png")));
        QCOMPARE(shot.pixelColor(0, 0).alpha(), 0);  // outside the rounded corner
        QVERIFY(shot.pixelColor(shot.width() / 2, shot.height() / 2).alpha() > 200);
    }
};

QTEST_MAIN(SearchViewTest)
#include "tst_searchview.moc"

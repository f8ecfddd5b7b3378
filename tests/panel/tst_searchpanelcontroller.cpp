#include "panel/SearchView.h"
#include "support/PanelFixture.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace cv;
using namespace cv::testing;

namespace {

// Records the keys and presses that reach a widget.
class Reached : public QObject {
public:
    explicit Reached(QWidget* widget) { widget->installEventFilter(this); }
    QList<int> keys;
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            keys.append(static_cast<QKeyEvent*>(event)->key());
        } else if (event->type() == QEvent::MouseButtonPress) {
            ++presses;
        }
        return false;
    }
};

QLineEdit* searchField(const SearchPanelController& controller) {
    return controller.panel()->findChild<QLineEdit*>(QStringLiteral("searchField"));
}

}  // namespace

class SearchPanelControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsAFloatingToolWindowOnThePrimaryScreen() {
        PanelFixture f;
        auto controller = f.showLoaded();
        SearchPanel* panel = controller->panel();
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        QVERIFY(panel->isActiveWindow());
        QCOMPARE(panel->windowType(), Qt::Tool);
        QVERIFY(panel->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(panel->testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(panel->geometry().size(), QSize(600, 400));
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(panel->geometry().center().x(), available.center().x());
        QCOMPARE(f.windowSystem.onAllDesktops, QList<quintptr>{panel->winId()});
        QCOMPARE(searchField(*controller), QApplication::focusWidget());
    }

    void withoutACompositorTheCardIsOpaqueAndShaped() {
        PanelFixture f;
        f.windowSystem.compositing = false;
        auto controller = f.showLoaded();
        QVERIFY(!controller->panel()->testAttribute(Qt::WA_TranslucentBackground));
        const QRegion shape = controller->panel()->mask();
        QVERIFY(!shape.contains(QPoint(0, 0)));
        QVERIFY(shape.contains(QPoint(300, 200)));
    }

    void keyRouting_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<bool>("reachesField");
        QTest::addColumn<int>("selection");  // after the key, from the second row; -1: the panel closed
        QTest::addColumn<bool>("runs");
        QTest::newRow("Return runs the selection") << int(Qt::Key_Return) << false << false << -1 << true;
        QTest::newRow("Escape closes") << int(Qt::Key_Escape) << false << false << -1 << false;
        QTest::newRow("Down moves down") << int(Qt::Key_Down) << false << false << 2 << false;
        QTest::newRow("Up moves up") << int(Qt::Key_Up) << false << false << 0 << false;
        QTest::newRow("a letter is typed") << int(Qt::Key_A) << false << true << 0 << false;
        QTest::newRow("Backspace edits") << int(Qt::Key_Backspace) << false << true << 0 << false;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << false << true << 1 << false;
        // The field takes the keypad's Enter as a submission, which runs the selection.
        QTest::newRow("keypad Enter submits the field") << int(Qt::Key_Enter) << true << true << -1 << true;
    }
    void keyRouting() {
        QFETCH(int, key);
        QFETCH(bool, keypad);
        QFETCH(bool, reachesField);
        QFETCH(int, selection);
        QFETCH(bool, runs);
        PanelFixture f;
        auto controller = f.showLoaded();
        SearchViewModel* search = controller->searchViewModel();
        QLineEdit* field = searchField(*controller);
        QTest::keyClick(controller->panel()->windowHandle(), 'e');
        QCOMPARE(field->text(), QStringLiteral("e"));
        QVERIFY(search->filteredItems().size() >= 3);
        search->moveSelection(+1);
        Reached reached(field);

        QTest::keyClick(controller->panel()->windowHandle(), Qt::Key(key),
                        keypad ? Qt::KeypadModifier : Qt::NoModifier);

        QCOMPARE(reached.keys.contains(key), reachesField);
        if (selection < 0) {
            QVERIFY(!controller->panel());
            QCOMPARE(f.workspace.activated.size(), 1);
        } else {
            QVERIFY(controller->panel());
            QCOMPARE(search->selectedIndex(), selection);
        }
        QCOMPARE(f.events.events.size(), runs ? 2 : 0);
        if (key == Qt::Key_A) {
            QCOMPARE(search->searchText(), QStringLiteral("ea"));
        } else if (key == Qt::Key_Backspace) {
            QCOMPARE(search->searchText(), QString());
        }
    }

    void everyDismissalGivesTheKeyboardBack() {
        PanelFixture f;
        auto controller = f.showLoaded();
        QPointer<SearchPanel> panel = controller->panel();
        QSignalSpy closed(controller.get(), &SearchPanelController::panelClosed);
        controller->dismiss();
        QVERIFY(!controller->panel());
        QVERIFY(!controller->searchViewModel());
        QVERIFY(panel.isNull() || !panel->isVisible());
        controller->dismiss();
        QCOMPARE(f.workspace.activated,
                 QList<RunningApplication>({SearchFixture::editor(), SearchFixture::editor()}));
        QCOMPARE(closed.size(), 1);
        QTRY_VERIFY(panel.isNull());  // let go once back in the event loop
    }

    void withoutATargetNothingIsActivated() {
        PanelFixture f;
        f.workspace.setFrontmost(SearchFixture::editor());
        auto controller = f.showLoaded(std::nullopt);
        QCOMPARE(controller->searchViewModel()->menuItems().size(), 7);
        QTest::keyClick(controller->panel()->windowHandle(), Qt::Key_Escape);
        QVERIFY(!controller->panel());
        QVERIFY(f.workspace.activated.isEmpty());
    }

    void clicks() {
        PanelFixture f;
        auto controller = f.showLoaded();
        QWidget other;  // another window of this program, say the settings window
        other.setGeometry(
            QRect(controller->panel()->geometry().bottomLeft() + QPoint(0, 20), QSize(200, 80)));
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        Reached reachedOther(&other);
        QLineEdit* field = searchField(*controller);
        Reached reachedField(field);

        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(controller->panel());
        QCOMPARE(reachedField.presses, 1);

        QTest::mouseClick(&other, Qt::LeftButton);
        QVERIFY(!controller->panel());
        QCOMPARE(reachedOther.presses, 1);
        QCOMPARE(f.workspace.activated, QList<RunningApplication>{SearchFixture::editor()});
    }

    void releasedWhileShownLeavesNothingBehind() {
        PanelFixture f;
        auto controller = f.showLoaded();
        QPointer<SearchPanel> panel = controller->panel();
        QPointer<SearchViewModel> search = controller->searchViewModel();
        controller.reset();
        QTRY_VERIFY(panel.isNull() && search.isNull());
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QTest::keyClick(&other, Qt::Key_Escape);  // no monitor is left to act on it
        QTest::mouseClick(&other, Qt::LeftButton);
        QVERIFY(f.workspace.activated.isEmpty());
    }
};

QTEST_MAIN(SearchPanelControllerTest)
#include "tst_searchpanelcontroller.moc"

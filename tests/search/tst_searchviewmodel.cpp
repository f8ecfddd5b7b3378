#include "support/SearchFixture.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace cv;
using namespace cv::testing;

namespace {

QStringList titles(const QList<RankedResult>& results) {
    QStringList list;
    for (const RankedResult& result : results) {
        list << result.item->title;
    }
    return list;
}

// Counts the work handed to the main thread (queued calls on the application object) while it lives.
class HandOffCounter : public QObject {
public:
    HandOffCounter() { QCoreApplication::instance()->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::MetaCall) {
            ++count;
        }
        return false;
    }
    int count = 0;
};

}  // namespace

class SearchViewModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadsInTheBackgroundAndRanks() {
        SearchFixture f;
        auto model = f.makeViewModel();
        QVERIFY(model->isLoading());
        QVERIFY(model->menuItems().isEmpty());
        QTRY_VERIFY(!model->isLoading());
        QCOMPARE(model->menuItems().size(), 7);
        model->setSearchText("sa");
        QCOMPARE(titles(model->filteredItems()), QStringList({"Save", "Save As…", "Select All"}));
    }

    void returnBeforeLoadingEndsDoesNothing() {
        SearchFixture f;
        auto model = f.makeViewModel();
        model->setSearchText("s");
        model->executeSelected();  // the read has not been handed back yet: no items
        QCOMPARE(f.events.events.size(), 0);
        QCOMPARE(f.dismissals, 0);
        QTRY_VERIFY(!model->isLoading());
    }

    void selectionClampsAndTypingResetsIt() {
        SearchFixture f;
        auto model = f.makeViewModel();
        QTRY_VERIFY(!model->isLoading());
        model->setSearchText("e");  // New, Open…, Save, Save As…, PDF…, Select All, Edit-path items
        const int count = int(model->filteredItems().size());
        QVERIFY(count >= 5);
        model->moveSelection(-1);
        QCOMPARE(model->selectedIndex(), 0);
        for (int i = 0; i < count + 3; ++i) {
            model->moveSelection(+1);
        }
        QCOMPARE(model->selectedIndex(), count - 1);
        model->moveSelection(-1);
        QCOMPARE(model->selectedIndex(), count - 2);
        model->setSearchText("es");
        QCOMPARE(model->selectedIndex(), 0);
        model->moveSelection(+1);
        model->setSearchText("es");  // the same text assigned again still resets
        QCOMPARE(model->selectedIndex(), 0);
    }

    void noMatchLeavesNothingToRun() {
        SearchFixture f;
        auto model = f.makeViewModel();
        QTRY_VERIFY(!model->isLoading());
        model->setSearchText("qqq");
        QVERIFY(model->filteredItems().isEmpty());
        model->moveSelection(+1);
        QCOMPARE(model->selectedIndex(), 0);
        model->executeSelected();
        QVERIFY(f.events.events.isEmpty());
        QCOMPARE(f.dismissals, 0);
    }

    void runningTheThirdResultEndToEnd() {
        SearchFixture f;
        auto model = f.makeViewModel();
        QTRY_VERIFY(!model->isLoading());
        model->setSearchText("s");
        const QList<RankedResult> results = model->filteredItems();
        model->moveSelection(+1);
        model->moveSelection(+1);
        const MenuItem chosen = *results[2].item;
        QSignalSpy pressed(&f.runner, &MenuItemRunner::finished);

        model->executeSelected();
        QCOMPARE(f.events.events.size(), 2);
        QCOMPARE(f.events.events[0].name, QStringLiteral("search_executed"));
        QCOMPARE(f.events.events[0].properties,
                 (QVariantMap{{"result_count", qint64(results.size())},
                              {"query_length", qint64(1)},
                              {"active_app_bundle_id", "org.example.editor"}}));
        QCOMPARE(f.events.events[1].name, QStringLiteral("menu_item_activated"));
        QCOMPARE(f.events.events[1].properties,
                 (QVariantMap{{"rank_position", qint64(2)},
                              {"had_shortcut", chosen.shortcut.has_value()},
                              {"active_app_bundle_id", "org.example.editor"}}));
        QCOMPARE(f.dismissals, 1);

        // The press waits 0.1 s after the dismissal, even with the model gone.
        model.reset();
        QCOMPARE(f.clock.pendingCount(), 1);  // the press, waiting for its delay
        QVERIFY(f.accessibility.presses().isEmpty());
        f.clock.advance(std::chrono::milliseconds(99));
        QCOMPARE(f.clock.pendingCount(), 1);
        QVERIFY(f.accessibility.presses().isEmpty());
        f.clock.advance(std::chrono::milliseconds(1));
        QTRY_COMPARE(pressed.size(), 1);
        QCOMPARE(f.accessibility.presses(),
                 QList<int>{f.accessibility.element(SearchFixture::editorPid, chosen.menuPath).id()});
        QCOMPARE(f.usage.count("org.example.editor", chosen.pathKey()), 1);
        // The count is persisted and lifts the item next time.
        QCOMPARE(UsageTracker(f.preferences).count("org.example.editor", chosen.pathKey()), 1);
    }

    void droppedWhileReadingIsHarmless() {
        SearchFixture f;
        const HandOffCounter handOffs;
        auto model = f.makeViewModel();
        // Dropped once the read is under way; no events run meanwhile, so its hand-back is still to come.
        const QDeadlineTimer deadline(5000);
        while (f.accessibility.readCount(AXAttribute::MenuBar) == 0 && !deadline.hasExpired()) {
            QThread::yieldCurrentThread();
        }
        QVERIFY(f.accessibility.readCount(AXAttribute::MenuBar) > 0);
        model.reset();

        QTRY_COMPARE(handOffs.count, 1);  // the read ended and handed its items back, to nobody
        QVERIFY(f.events.events.isEmpty());
        QCOMPARE(f.dismissals, 0);
        QVERIFY(f.accessibility.presses().isEmpty());
    }

    void frontmostApplicationWhenNoTarget() {
        SearchFixture f;
        f.workspace.setFrontmost(SearchFixture::editor());
        auto model = f.makeViewModel(std::nullopt);
        QTRY_VERIFY(!model->isLoading());
        QCOMPARE(model->menuItems().size(), 7);
    }

    void unreadableApplicationGivesEmptyState() {
        SearchFixture f;
        f.accessibility.addApplicationWithoutMenuBar(200);
        auto model = f.makeViewModel(RunningApplication{200, std::nullopt, std::nullopt});
        QSignalSpy loading(model.get(), &SearchViewModel::isLoadingChanged);
        QTRY_VERIFY(!model->isLoading());
        QCOMPARE(loading.size(), 1);
        QVERIFY(model->filteredItems().isEmpty());
        model->trackSearchExecuted(0);
        QCOMPARE(f.events.events.last().properties.value("active_app_bundle_id"), QVariant("unknown"));
    }
};

QTEST_GUILESS_MAIN(SearchViewModelTest)
#include "tst_searchviewmodel.moc"

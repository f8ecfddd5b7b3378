#include "search/Ranking.h"
#include "support/MenuItems.h"

#include <QTest>

using namespace cv;
using namespace cv::testing;

namespace {

using Ranked = QList<std::pair<QString, qint64>>;  // path key, score

Ranked ranked(const PreparedMenu& menu, const QString& query, const UsageTracker::Counts& usage = {}) {
    Ranked result;
    for (const RankedResult& entry : menu.rank(query, usage)) {
        result.append({entry.item->pathKey(), entry.score});
    }
    return result;
}

PreparedMenu editorMenu() {
    return PreparedMenu({makeItem("File → Save"), makeItem("File → Save As…"), makeItem("View → Zoom"),
                         makeItem("View → Zoom In"), makeItem("File → Export → PDF…"),
                         makeItem("View → Show All")});
}

}  // namespace

class RankingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void titleScoresDoubleAndUsageLifts() {
        const PreparedMenu menu = editorMenu();
        QCOMPARE(ranked(menu, "sav"), (Ranked{{"File → Save", 74}, {"File → Save As…", 74}}));
        const UsageTracker::Counts usage{{"org.editor", {{"File → Save As…", 2}}}};
        QCOMPARE(ranked(menu, "sav", usage), (Ranked{{"File → Save As…", 84}, {"File → Save", 74}}));
    }

    void pathMatchIsNotDoubledAndMissesAreLeftOut() {
        const PreparedMenu menu = editorMenu();
        // "fe": no title has f…e except none here; the path key File → Export → PDF… matches with 21.
        const Ranked result = ranked(menu, "fe");
        QVERIFY(result.contains(std::pair<QString, qint64>{"File → Export → PDF…", 21}));
        QVERIFY(ranked(menu, "xz").isEmpty());
        const UsageTracker::Counts usage{{"org.editor", {{"File → Export → PDF…", 1}}}};
        QVERIFY(ranked(menu, "fe", usage).contains(std::pair<QString, qint64>{"File → Export → PDF…", 26}));
    }

    void caseDoesNotMatter() {
        const PreparedMenu menu = editorMenu();
        QCOMPARE(ranked(menu, "SAVE"), ranked(menu, "save"));
    }

    void emptyQueryListsAllMostUsedFirstTiesInMenuOrder() {
        const PreparedMenu menu = editorMenu();
        QCOMPARE(ranked(menu, ""), (Ranked{{"File → Save", 0},
                                           {"File → Save As…", 0},
                                           {"View → Zoom", 0},
                                           {"View → Zoom In", 0},
                                           {"File → Export → PDF…", 0},
                                           {"View → Show All", 0}}));
        const UsageTracker::Counts usage{
            {"org.editor", {{"View → Zoom In", 3}, {"View → Show All", 3}, {"File → Save As…", 1}}},
            {"org.other", {{"File → Save", 9}}}};
        QCOMPARE(ranked(menu, "", usage), (Ranked{{"View → Zoom In", 3},
                                                  {"View → Show All", 3},
                                                  {"File → Save As…", 1},
                                                  {"File → Save", 0},
                                                  {"View → Zoom", 0},
                                                  {"File → Export → PDF…", 0}}));
    }

    void queryIsUsedAsTyped() {
        const PreparedMenu menu = editorMenu();
        // A trailing blank is a character to find: only titles with a space after the match survive.
        QCOMPARE(ranked(menu, "zoom "), (Ranked{{"View → Zoom In", 2 * (20 + 9 + 8 + 7 + 9)}}));
    }

    void applicationKeyIsTheFirstItemsBundle() {
        const PreparedMenu unknown({makeItem("File → Save", std::nullopt), makeItem("File → Open", "org.b")});
        QCOMPARE(unknown.applicationKey(), QStringLiteral("unknown"));
        const UsageTracker::Counts usage{{"unknown", {{"File → Open", 1}}}, {"org.b", {{"File → Save", 5}}}};
        QCOMPARE(ranked(unknown, "", usage), (Ranked{{"File → Open", 1}, {"File → Save", 0}}));
        QCOMPARE(PreparedMenu().applicationKey(), QStringLiteral("unknown"));
        QVERIFY(PreparedMenu().rank("a", usage).isEmpty());
    }

    void wideScoreSpanStaysStable() {
        // Heavy use spreads the scores far apart; ties must still keep menu order.
        const PreparedMenu menu(
            {makeItem("A → One"), makeItem("A → Two"), makeItem("A → Three"), makeItem("A → Four")});
        const UsageTracker::Counts usage{
            {"org.editor", {{"A → Three", 2000000}, {"A → Four", 1}, {"A → One", 1}}}};
        QCOMPARE(ranked(menu, "", usage),
                 (Ranked{{"A → Three", 2000000}, {"A → One", 1}, {"A → Four", 1}, {"A → Two", 0}}));
        QCOMPARE(ranked(menu, "t", usage).first(), (std::pair<QString, qint64>{"A → Three", 10000000 + 40}));
    }

    void duplicatePathsShareTheirCount() {
        const PreparedMenu menu({makeItem("View → Zoom"), makeItem("Edit → Copy"), makeItem("View → Zoom")});
        const UsageTracker::Counts usage{{"org.editor", {{"View → Zoom", 2}}}};
        QCOMPARE(ranked(menu, "", usage),
                 (Ranked{{"View → Zoom", 2}, {"View → Zoom", 2}, {"Edit → Copy", 0}}));
    }
};

QTEST_GUILESS_MAIN(RankingTest)
#include "tst_ranking.moc"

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

        // A long menu, one item used heavily and a third of the rest a little: each tie keeps menu order.
        QList<MenuItem> items;
        UsageTracker::Counts longUsage;
        Ranked expected;
        for (int i = 0; i < 300; ++i) {
            items.append(makeItem(QStringLiteral("Edit → Item %1").arg(i)));
            if (i == 150) {
                longUsage["org.editor"][items.last().pathKey()] = 2000000;
                expected.prepend({items.last().pathKey(), 2000000});
            } else if (i % 3 == 0) {
                longUsage["org.editor"][items.last().pathKey()] = 1;
            }
        }
        for (const qint64 count : {1, 0}) {
            for (const MenuItem& item : std::as_const(items)) {
                if (longUsage["org.editor"].value(item.pathKey()) == count) {
                    expected.append({item.pathKey(), count});
                }
            }
        }
        QCOMPARE(ranked(PreparedMenu(items), "", longUsage), expected);
    }

    void usageChangesBetweenReadsAreSeen() {
        const PreparedMenu menu = editorMenu();
        UsageTracker::Counts usage{{"org.editor", {{"View → Zoom", 2}}}};
        QCOMPARE(ranked(menu, "zoom", usage).first(),
                 (std::pair<QString, qint64>{"View → Zoom", 2 * 44 + 10}));
        QCOMPARE(ranked(menu, "", usage).first(), (std::pair<QString, qint64>{"View → Zoom", 2}));
        usage["org.editor"]["View → Zoom In"] = 3;
        QCOMPARE(ranked(menu, "zoom", usage).first(),
                 (std::pair<QString, qint64>{"View → Zoom In", 2 * 44 + 15}));
        QCOMPARE(ranked(menu, "", usage).first(), (std::pair<QString, qint64>{"View → Zoom In", 3}));
        QCOMPARE(ranked(menu, "zoom").first(), (std::pair<QString, qint64>{"View → Zoom", 2 * 44}));
        QCOMPARE(ranked(menu, ""), ranked(editorMenu(), ""));
    }

    void emptyQueryOrdersEveryStoredCountOverALargeMenu() {
        // Repeated paths share a count; the store may hold 0 or less, which rank with (0) or below the
        // items never run. A narrow range of counts and one made wide by a single heavy count.
        QList<MenuItem> items;
        for (int i = 0; i < 20000; ++i) {
            items.append(makeItem(QStringLiteral("Edit → Item %1").arg(i % 5000)));
        }
        const PreparedMenu menu(items);
        const auto key = [](int i) { return QStringLiteral("Edit → Item %1").arg(i); };
        const QList<QHash<QString, int>> countSets = {
            {{key(7), 3}, {key(4000), 1}, {key(12), 3}, {key(3), 0}, {key(900), -2}, {key(8), 1}},
            {{key(7), 2000000}, {key(4000), 1}, {key(12), 3}, {key(3), 0}, {key(900), -5}, {key(9), -5}}};
        for (const QHash<QString, int>& counts : countSets) {
            QList<std::pair<qint64, qsizetype>> expected;  // score, menu position
            for (qsizetype i = 0; i < items.size(); ++i) {
                expected.append({counts.value(items[i].pathKey()), i});
            }
            std::stable_sort(expected.begin(), expected.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });
            QList<std::pair<qint64, qsizetype>> actual;
            for (const RankedResult& result : menu.rank("", {{"org.editor", counts}})) {
                actual.append({result.score, result.item - menu.items().constData()});
            }
            QCOMPARE(actual, expected);
        }
    }

    void scoresAreThoseOfTheTitleAndTheWholeKeyInMenuOrder() {
        // Enough items to be prepared and ranked in slices on several threads; titles and paths that take
        // each way of preparing the key (piece by piece, a piece with marks alone, whole where a piece starts
        // or ends with a unit that joins the separator, a title that is not the last level).
        const QStringList titles = {
            "Save",  "Cafe\u0301 → Thé", "Größe…", "Ta\u0300i liê\u0323u", "\u1112\u1161\u11AB", "Печать",
            "e\r\n", "Zoom In"};
        const QStringList levels = {"File", "Édition", "x\u0301",   "Format → Page",
                                    "表",   "\u0301x", "Ta\u0300i", "x\u0D4E"};
        QList<MenuItem> items;
        for (int i = 0; i < 20000; ++i) {
            const QString title = titles.at(i % titles.size());
            QStringList path = {levels.at(i % levels.size()), levels.at((i / 3) % levels.size()), title};
            MenuItem item = makeItem(path.join(" → "));
            item.title = title;
            item.menuPath = i % 11 == 0 ? QStringList{path.first(), "Other"} : path;
            items.append(item);
        }
        const PreparedMenu menu(items);
        const UsageTracker::Counts usage{
            {"org.editor", {{items[5].pathKey(), 4}, {items[19999].pathKey(), 1}}}};
        for (const QString& query : QStringList{"e", "fé", "thé", "ae", "xt", "한", "e\r\n", "zi", "q",
                                                " \u0301", "ta\u0300i", "x\u0301 → ", "\u0D4E "}) {
            QList<std::pair<qint64, qsizetype>> expected;  // score, menu position
            for (qsizetype i = 0; i < items.size(); ++i) {
                const qint64 lift = qint64(usage["org.editor"].value(items[i].pathKey())) * 5;
                if (const auto title = fuzzyScore(query, items[i].title)) {
                    expected.append({title->score * 2 + lift, i});
                } else if (const auto path = fuzzyScore(query, items[i].pathKey())) {
                    expected.append({path->score + lift, i});
                }
            }
            std::stable_sort(expected.begin(), expected.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });
            QList<std::pair<qint64, qsizetype>> actual;
            for (const RankedResult& result : menu.rank(query, usage)) {
                actual.append({result.score, result.item - menu.items().constData()});
            }
            QCOMPARE(actual, expected);
        }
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

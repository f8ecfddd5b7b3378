#include "search/FuzzyMatch.h"

#include <QTest>

using namespace cv;

class FuzzyMatchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scores_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<int>("score");  // -1: no match
        QTest::addColumn<QList<int>>("positions");
        QTest::newRow("sav in Save") << "sav"
                                     << "Save" << 37 << QList<int>{0, 1, 2};
        QTest::newRow("sa in Save As…") << "sa"
                                        << "Save As…" << 29 << QList<int>{0, 1};
        QTest::newRow("zi in Zoom In") << "zi"
                                       << "Zoom In" << 29 << QList<int>{0, 5};
        QTest::newRow("a in Show All") << "a"
                                       << "Show All" << 9 << QList<int>{5};
        QTest::newRow("ep greedy in Export PDF") << "ep"
                                                 << "Export PDF" << 24 << QList<int>{0, 2};
        QTest::newRow("xz not in Zoom") << "xz"
                                        << "Zoom" << -1 << QList<int>{};
        QTest::newRow("fe in path key") << "fe"
                                        << "File → Export → PDF…" << 21 << QList<int>{0, 3};
        QTest::newRow("upper-case query") << "SAVE"
                                          << "save" << 44 << QList<int>{0, 1, 2, 3};
        QTest::newRow("empty query") << ""
                                     << "Anything" << 0 << QList<int>{};
        QTest::newRow("empty candidate") << "a"
                                         << "" << -1 << QList<int>{};
        QTest::newRow("query longer") << "saves"
                                      << "Save" << -1 << QList<int>{};
        // after "→" and "/" and "-" and ">": word-start bonus 8
        QTest::newRow("after arrow") << "e"
                                     << "Tool →Export" << 9 << QList<int>{6};
        QTest::newRow("after slash") << "b"
                                     << "a/b" << 1 + 8 + 3 << QList<int>{2};
        QTest::newRow("after dash") << "b"
                                    << "xx-b" << 9 << QList<int>{3};
        QTest::newRow("after angle") << "b"
                                     << "xx>b" << 9 << QList<int>{3};
        QTest::newRow("run bonus grows")
            << "abcd"
            << "abcd" << 20 + (1 + 2 + 6) + (1 + 4 + 3) + (1 + 6) << QList<int>{0, 1, 2, 3};
        QTest::newRow("run resets") << "abd"
                                    << "abxd" << 20 + 9 + 1 << QList<int>{0, 1, 3};
        // Characters are user-perceived characters, compared up to canonical equivalence.
        QTest::newRow("composed query, decomposed title") << "é"
                                                          << "Cafe\u0301" << 1 << QList<int>{3};
        QTest::newRow("decomposed query, composed title") << "e\u0301"
                                                          << "\u00C9cran" << 20 << QList<int>{0};
        QTest::newRow("base letter is not the accented one") << "e"
                                                             << "Caf\u00E9" << -1 << QList<int>{};
        QTest::newRow("combining mark stays in its cluster") << "a"
                                                             << "e\u0301a" << 1 + 6 << QList<int>{1};
        QTest::newRow("unicode lower-casing") << "ärger"
                                              << "ÄRGER" << 20 + 9 + 8 + 7 + 9 << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("emoji cluster") << "👍🏽"
                                       << "Say 👍🏽" << 9 << QList<int>{4};
        QTest::newRow("cr lf is one character") << "b"
                                                << "a\r\nb" << 1 + 3 << QList<int>{2};
        // Texts of letters that are characters by themselves take a shorter way; the rest must not.
        QTest::newRow("latin-1 capital and arrow") << "üg"
                                                   << "ÜBER → GRÖSSE…" << 20 + 9 << QList<int>{0, 7};
        QTest::newRow("decomposed letter among plain ones") << "é"
                                                            << "Zoom avance\u0301" << 1 << QList<int>{10};
        QTest::newRow("capital sigma lowers alone") << "σ"
                                                    << "ΟΔΟΣ" << 1 << QList<int>{3};
        QTest::newRow("dotted capital I is not i") << "i"
                                                   << "İ" << -1 << QList<int>{};
        QTest::newRow("last unit is a noncharacter") << "y"
                                                     << "x\uFFFFy" << 1 + 3 << QList<int>{2};
        QTest::newRow("hangul jamo compose") << "한"
                                             << "\u1112\u1161\u11AB x" << 20 << QList<int>{0};
    }
    void scores() {
        QFETCH(QString, query);
        QFETCH(QString, candidate);
        QFETCH(int, score);
        QFETCH(QList<int>, positions);
        const std::optional<FuzzyMatch> match = fuzzyScore(query, candidate);
        if (score < 0) {
            QVERIFY(!match.has_value());
            return;
        }
        QVERIFY(match.has_value());
        QCOMPARE(match->score, score);
        QCOMPARE(match->positions, positions);
        // The prepared form answers the same.
        QCOMPARE(fuzzyScore(PreparedText(query), PreparedText(candidate)), std::optional<int>(score));
    }
};

QTEST_GUILESS_MAIN(FuzzyMatchTest)
#include "tst_fuzzymatch.moc"

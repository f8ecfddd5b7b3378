#include "panel/TitleHighlight.h"

#include <QTest>

using namespace cv;

using Ranges = QList<TextRange>;

class TitleHighlightTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matchedParts_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("title");
        QTest::addColumn<Ranges>("ranges");
        QTest::newRow("a run") << "sav"
                               << "Save" << Ranges{{0, 3}};
        QTest::newRow("greedy, apart") << "ep"
                                       << "Export PDF" << Ranges{{0, 1}, {2, 1}};
        QTest::newRow("case does not matter") << "SAVE"
                                              << "save as" << Ranges{{0, 4}};
        QTest::newRow("no match in the title") << "fe"
                                               << "PDF…" << Ranges{};
        QTest::newRow("empty query") << ""
                                     << "Save" << Ranges{};
        // A decomposed é is one character of two code units; the query's composed é matches it.
        QTest::newRow("decomposed character") << "é" << QStringLiteral("Cafe\u0301 Menu") << Ranges{{3, 2}};
        QTest::newRow("after a surrogate pair")
            << "s" << QStringLiteral("\U0001F600 Smile") << Ranges{{3, 1}};
        QTest::newRow("a run across a combining mark")
            << "ésu" << QStringLiteral("Re\u0301sume\u0301") << Ranges{{1, 4}};
    }
    void matchedParts() {
        QFETCH(QString, query);
        QFETCH(QString, title);
        QFETCH(Ranges, ranges);
        QCOMPARE(matchedTitleRanges(query, title), ranges);
    }
};

QTEST_GUILESS_MAIN(TitleHighlightTest)
#include "tst_titlehighlight.moc"

#include "panel/PathElision.h"

#include <QFont>
#include <QTest>

using namespace cv;

class PathElisionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A path too long for its line loses menus from its middle first; the item's own menu stays whole as long
    // as it can, and what is shown always fits.
    void theItemsOwnMenuStays_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("widthOf");  // the width given: that of this text
        QTest::addColumn<QString>("shown");
        const QString deep = QStringLiteral("Format → Text → Character Case → Sentence Options");
        QTest::newRow("fits") << deep << deep << deep;
        QTest::newRow("the middle goes") << deep << QStringLiteral("Format → Text → … → Sentence Options")
                                         << QStringLiteral("Format → Text → … → Sentence Options");
        QTest::newRow("more of the middle") << deep << QStringLiteral("Format → … → Sentence Options ")
                                            << QStringLiteral("Format → … → Sentence Options");
        QTest::newRow("only the own menu")
            << deep << QStringLiteral("… → Sentence Options  ") << QStringLiteral("… → Sentence Options");
        QTest::newRow("two menus") << QStringLiteral("Insert → Basic Shapes")
                                   << QStringLiteral("… → Basic Shapes")
                                   << QStringLiteral("… → Basic Shapes");
    }
    void theItemsOwnMenuStays() {
        QFETCH(QString, path);
        QFETCH(QString, widthOf);
        QFETCH(QString, shown);
        const QFontMetricsF metrics(QFont(QStringLiteral("DejaVu Sans"), 10));
        QCOMPARE(elidedMenuPath(path, metrics, metrics.horizontalAdvance(widthOf)), shown);
    }

    void evenTheOwnMenuIsCutAtItsStartWhenNothingElseFits() {
        const QFontMetricsF metrics(QFont(QStringLiteral("DejaVu Sans"), 10));
        const QString path = QStringLiteral("Format → Sentence Options");
        const qreal width = metrics.horizontalAdvance(QStringLiteral("Options"));
        const QString shown = elidedMenuPath(path, metrics, width);
        QVERIFY(metrics.horizontalAdvance(shown) <= width);
        QVERIFY2(shown.startsWith(QStringLiteral("…")) && shown.endsWith(QStringLiteral("ions")),
                 qPrintable(shown));
    }
};

QTEST_MAIN(PathElisionTest)
#include "tst_pathelision.moc"

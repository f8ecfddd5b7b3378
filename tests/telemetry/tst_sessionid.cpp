#include "support/ManualClock.h"
#include "telemetry/SessionId.h"

#include <QRegularExpression>
#include <QTest>

using namespace cv;
using namespace cv::testing;

class SessionIdTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondsThenEightRandomDigits_data();
    void secondsThenEightRandomDigits();
    void randomPartSpansItsRange();
};

void SessionIdTest::secondsThenEightRandomDigits_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<quint64>("seconds");
    QTest::newRow("present day") << QDateTime(QDate(2026, 12, 17), QTime(10, 54, 55), Qt::UTC)
                                 << 1797504895ull;
    QTest::newRow("fraction truncated")
        << QDateTime(QDate(2026, 12, 17), QTime(10, 54, 55, 999), Qt::UTC) << 1797504895ull;
    QTest::newRow("first ten-digit second")
        << QDateTime::fromSecsSinceEpoch(1000000000, Qt::UTC) << 1000000000ull;
    QTest::newRow("last ten-digit second")
        << QDateTime::fromSecsSinceEpoch(9999999999, Qt::UTC) << 9999999999ull;
}

void SessionIdTest::secondsThenEightRandomDigits() {
    QFETCH(QDateTime, now);
    QFETCH(quint64, seconds);
    const ManualClock clock(now);
    for (int i = 0; i < 50; ++i) {
        const QString id = newSessionId(clock);
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{18}$")).match(id).hasMatch(), qPrintable(id));
        QCOMPARE(id.toULongLong() / 100000000, seconds);
    }
}

// A draw confined to part of the range (16 bits, a fixed value) would leave one end empty.
void SessionIdTest::randomPartSpansItsRange() {
    const ManualClock clock;
    quint64 lowest = 100000000;
    quint64 highest = 0;
    for (int i = 0; i < 1000; ++i) {
        const quint64 random = newSessionId(clock).toULongLong() % 100000000;
        lowest = std::min(lowest, random);
        highest = std::max(highest, random);
    }
    QVERIFY(lowest < 10000000);
    QVERIFY(highest >= 90000000);
}

QTEST_GUILESS_MAIN(SessionIdTest)
#include "tst_sessionid.moc"

#include "platform/qt/SystemClock.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>

using namespace cv;

class SystemClockTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nowIsUtc();
    void delayedWorkRunsAfterTheDelay();
    void delayedWorkSkipsAGoneContext();
};

void SystemClockTest::nowIsUtc() {
    const SystemClock clock;
    QCOMPARE(clock.now().timeSpec(), Qt::UTC);
    QVERIFY(qAbs(clock.now().msecsTo(QDateTime::currentDateTimeUtc())) < 1000);
}

void SystemClockTest::delayedWorkRunsAfterTheDelay() {
    SystemClock clock;
    QObject context;
    QElapsedTimer elapsed;
    elapsed.start();
    qint64 ranAfter = -1;
    clock.callAfter(std::chrono::milliseconds(50), &context, [&] { ranAfter = elapsed.elapsed(); });
    QCOMPARE(ranAfter, -1);
    QTRY_VERIFY(ranAfter >= 0);
    QVERIFY(ranAfter >= 45);
}

void SystemClockTest::delayedWorkSkipsAGoneContext() {
    SystemClock clock;
    bool ran = false;
    auto context = std::make_unique<QObject>();
    clock.callAfter(std::chrono::milliseconds(10), context.get(), [&] { ran = true; });
    clock.callAfter(std::chrono::milliseconds(10), nullptr, [&] { ran = true; });
    context.reset();
    // Work due later, with a context that stays, runs after what was due before it.
    QObject kept;
    bool later = false;
    clock.callAfter(std::chrono::milliseconds(50), &kept, [&] { later = true; });
    QTRY_VERIFY(later);
    QVERIFY(!ran);
}

QTEST_GUILESS_MAIN(SystemClockTest)
#include "tst_systemclock.moc"

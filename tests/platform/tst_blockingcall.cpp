#include "platform/linux/atspi/CallPipeline.h"
#include "util/BlockingCall.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QTest>

#include <future>

using namespace cv;

Q_DECLARE_METATYPE(cv::atspi::CallPipeline::Transport)

// The gate every wait on another process goes through: refused on the main thread, at once.
class BlockingCallTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { BlockingCall::setOnRefusal(BlockingCall::OnRefusal::Refuse); }

    void refusedOnTheMainThreadOnly() {
        QVERIFY(BlockingCall::onMainThread());
        QVERIFY(!BlockingCall::permitted("a test wait"));
        QVERIFY(std::async(std::launch::async, [] { return BlockingCall::permitted("a test wait"); }).get());
        QVERIFY(!std::async(std::launch::async, [] { return BlockingCall::onMainThread(); }).get());
    }

    // A pipeline of calls run on the main thread gives up before it waits for any answer, whatever it sends
    // its calls over.
    void callsInFlightAreNotWaitedForOnTheMainThread_data() {
        QTest::addColumn<atspi::CallPipeline::Transport>("transport");
        QTest::newRow("QtDBus") << atspi::CallPipeline::Transport::QtDBus;
        QTest::newRow("the thread's connection") << atspi::CallPipeline::Transport::ThreadConnection;
    }
    void callsInFlightAreNotWaitedForOnTheMainThread() {
        QFETCH(atspi::CallPipeline::Transport, transport);
        atspi::CallPipeline pipeline(QDBusConnection(QStringLiteral("cindervault-test-none")), {}, transport);
        bool answered = false;
        pipeline.call(
            atspi::CallPipeline::methodCall(QStringLiteral("org.example.None"), QStringLiteral("/"),
                                            QStringLiteral("org.example.None"), QStringLiteral("Call")),
            [&answered](const QDBusMessage&) { answered = true; });
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!pipeline.run(QDeadlineTimer(std::chrono::seconds(5))));
        QVERIFY(pipeline.expired());
        QVERIFY(timer.elapsed() < 1000);
        QVERIFY(!answered);
    }
};

QTEST_GUILESS_MAIN(BlockingCallTest)
#include "tst_blockingcall.moc"

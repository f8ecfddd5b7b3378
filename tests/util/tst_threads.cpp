#include "util/Threads.h"

#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

using namespace cv;

namespace {

// Hands `work` to the main thread from a worker thread of its own, and returns once the hand-off is made.
void handOverFromWorker(QPointer<QObject> guard, const std::function<void()>& work) {
    std::unique_ptr<QThread> worker(QThread::create([guard, work] { runOnMainThread(guard, work); }));
    worker->start();
    QVERIFY(worker->wait(5000));
}

}  // namespace

class ThreadsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void handedOverWorkRunsLaterOnTheMainThread() {
        QObject guard;
        QThread* ranOn = nullptr;
        handOverFromWorker(&guard, [&ranOn] { ranOn = QThread::currentThread(); });
        QCOMPARE(ranOn, nullptr);  // only once the main thread's event loop gets to it
        QTRY_COMPARE(ranOn, thread());
    }

    void workWhoseGuardIsGoneWhenItsTurnComesDoesNotRun() {
        auto guard = std::make_unique<QObject>();
        bool ran = false;
        handOverFromWorker(guard.get(), [&ran] { ran = true; });
        guard.reset();  // after the hand-off, before the main thread runs it

        // Queued behind the first: once this one ran, the first had its turn.
        QObject later;
        bool laterRan = false;
        handOverFromWorker(&later, [&laterRan] { laterRan = true; });
        QTRY_VERIFY(laterRan);
        QVERIFY(!ran);
    }
};

QTEST_GUILESS_MAIN(ThreadsTest)
#include "tst_threads.moc"

#include "settings/NotificationCenter.h"
#include "settings/Notifications.h"

#include <QTest>
#include <QThread>

#include <memory>

using namespace cv;

namespace {

const QVariantMap info{{QStringLiteral("mode"), QStringLiteral("custom")}};

// Posts from a worker thread and waits for the worker to finish; delivery is left to the event loop.
void postFromWorker(NotificationCenter& center, QAnyStringView name, const QVariantMap& userInfo = {}) {
    const QString copied = name.toString();
    std::unique_ptr<QThread> worker(
        QThread::create([&center, copied, userInfo] { center.post(copied, userInfo); }));
    worker->start();
    QVERIFY(worker->wait(5000));
}

}  // namespace

class NotificationCenterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mainThreadPostRunsObserversInOrderBeforeReturning();
    void workerPostIsDeliveredOnTheMainThread();
    void observerOfADeletedContextIsNotCalled();
    void observerAddedAfterAPostDoesNotSeeIt();
    void blockMayPostAndAddObservers();
};

void NotificationCenterTest::mainThreadPostRunsObserversInOrderBeforeReturning() {
    NotificationCenter center;
    QObject context;
    QStringList calls;
    for (const QString& observer :
         {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}) {
        center.addObserver(
            Notifications::hotkeyModeChanged, &context, [&calls, observer](const QVariantMap& userInfo) {
                calls.append(observer + u':' + userInfo.value(QStringLiteral("mode")).toString());
            });
    }
    center.addObserver(Notifications::updateAvailable, &context,
                       [&calls](const QVariantMap&) { calls.append(QStringLiteral("other name")); });

    center.post(Notifications::hotkeyModeChanged, info);

    QCOMPARE(calls, (QStringList{QStringLiteral("first:custom"), QStringLiteral("second:custom"),
                                 QStringLiteral("third:custom")}));
}

void NotificationCenterTest::workerPostIsDeliveredOnTheMainThread() {
    NotificationCenter center;
    QObject context;
    QList<QThread*> threads;
    QVariantMap received;
    center.addObserver(Notifications::analyticsOptInChanged, &context, [&](const QVariantMap& userInfo) {
        threads.append(QThread::currentThread());
        received = userInfo;
    });
    int otherCalls = 0;
    center.addObserver(Notifications::updateAvailable, &context,
                       [&otherCalls](const QVariantMap&) { ++otherCalls; });

    postFromWorker(center, Notifications::analyticsOptInChanged, info);
    QVERIFY(threads.isEmpty());  // not run on the worker

    QTRY_COMPARE(threads.size(), 1);
    QCOMPARE(threads.first(), QThread::currentThread());
    QCOMPARE(received, info);
    QCOMPARE(otherCalls, 0);
}

void NotificationCenterTest::observerOfADeletedContextIsNotCalled() {
    NotificationCenter center;
    QObject survivor;
    int survivorCalls = 0;
    int deletedCalls = 0;
    auto doomed = std::make_unique<QObject>();
    center.addObserver(Notifications::menuBarIconVisibilityChanged, doomed.get(),
                       [&deletedCalls](const QVariantMap&) { ++deletedCalls; });
    center.addObserver(Notifications::menuBarIconVisibilityChanged, &survivor,
                       [&survivorCalls](const QVariantMap&) { ++survivorCalls; });

    // Queued while the context is alive, delivered after it is gone.
    postFromWorker(center, Notifications::menuBarIconVisibilityChanged);
    doomed.reset();
    QTRY_COMPARE(survivorCalls, 1);

    center.post(Notifications::menuBarIconVisibilityChanged);
    QCOMPARE(survivorCalls, 2);
    QCOMPARE(deletedCalls, 0);
}

void NotificationCenterTest::observerAddedAfterAPostDoesNotSeeIt() {
    NotificationCenter center;
    QObject context;
    int calls = 0;

    postFromWorker(center, Notifications::updateAvailable);
    center.addObserver(Notifications::updateAvailable, &context, [&calls](const QVariantMap&) { ++calls; });
    QCoreApplication::processEvents();
    QCOMPARE(calls, 0);

    postFromWorker(center, Notifications::updateAvailable);
    QTRY_COMPARE(calls, 1);
}

void NotificationCenterTest::blockMayPostAndAddObservers() {
    NotificationCenter center;
    QObject context;
    QStringList calls;
    center.addObserver(Notifications::hotkeyModeChanged, &context, [&](const QVariantMap&) {
        calls.append(QStringLiteral("outer"));
        center.addObserver(Notifications::updateAvailable, &context,
                           [&calls](const QVariantMap&) { calls.append(QStringLiteral("inner")); });
        center.post(Notifications::updateAvailable);
    });

    center.post(Notifications::hotkeyModeChanged);

    QCOMPARE(calls, (QStringList{QStringLiteral("outer"), QStringLiteral("inner")}));
}

QTEST_GUILESS_MAIN(NotificationCenterTest)
#include "tst_notificationcenter.moc"

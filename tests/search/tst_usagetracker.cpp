#include "search/UsageTracker.h"
#include "support/MemoryPreferenceStore.h"

#include <QTest>

using namespace cv;
using namespace cv::testing;

class UsageTrackerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstRunStoresOneCount() {
        MemoryPreferenceStore store;
        Preferences preferences(store);
        UsageTracker tracker(preferences);
        QVERIFY(tracker.usageData().isEmpty());
        QCOMPARE(store.writeCount(), 0);  // loading writes nothing

        tracker.recordUsage("org.editor", "File → Save");
        const QVariantMap expected{{"org.editor", QVariantMap{{"File → Save", qint64(1)}}}};
        QCOMPARE(store.value("menuItemUsage"), QVariant(expected));
    }

    void countsGrowPerItemAndApplication() {
        MemoryPreferenceStore store;
        Preferences preferences(store);
        UsageTracker tracker(preferences);
        tracker.recordUsage("org.editor", "File → Save");
        tracker.recordUsage("org.editor", "File → Save");
        tracker.recordUsage("unknown", "File → Save");
        QCOMPARE(tracker.count("org.editor", "File → Save"), 2);
        QCOMPARE(tracker.count("unknown", "File → Save"), 1);
        QCOMPARE(tracker.count("unknown", "Edit → Undo"), 0);
        QCOMPARE(tracker.count("other", "File → Save"), 0);

        // A new tracker over the same store reads what was written.
        UsageTracker reloaded(preferences);
        QCOMPARE(reloaded.usageData(), tracker.usageData());
    }

    void storedValueOfWrongShapeIsIgnoredWhole_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("one app is a string") << QVariant(
            QVariantMap{{"org.good", QVariantMap{{"File → Save", qint64(3)}}}, {"org.bad", QString("oops")}});
        QTest::newRow("one count is a string") << QVariant(QVariantMap{
            {"org.good", QVariantMap{{"File → Save", qint64(3)}, {"File → Open", QString("2")}}}});
        QTest::newRow("one count is a Boolean")
            << QVariant(QVariantMap{{"org.good", QVariantMap{{"File → Save", true}}}});
        QTest::newRow("not a dictionary") << QVariant(QString("menu"));
    }
    void storedValueOfWrongShapeIsIgnoredWhole() {
        QFETCH(QVariant, stored);
        MemoryPreferenceStore store;
        store.setValue("menuItemUsage", stored);
        Preferences preferences(store);
        UsageTracker tracker(preferences);
        QVERIFY(tracker.usageData().isEmpty());
        tracker.recordUsage("org.new", "Edit → Undo");
        QCOMPARE(store.value("menuItemUsage"),
                 QVariant(QVariantMap{{"org.new", QVariantMap{{"Edit → Undo", qint64(1)}}}}));
    }

    void countsFollowTheStoreAndBuildOnWhatItHolds() {
        MemoryPreferenceStore store;
        Preferences preferences(store);
        UsageTracker tracker(preferences);
        tracker.recordUsage("org.editor", "File → Save");

        // Another process counted three runs and forgot nothing of ours.
        store.writeFromAnotherProcess(
            "menuItemUsage",
            QVariantMap{{"org.editor", QVariantMap{{"File → Save", qint64(1)}, {"Edit → Undo", qint64(3)}}}});
        QCOMPARE(tracker.count("org.editor", "Edit → Undo"), 3);

        tracker.recordUsage("org.editor", "Edit → Undo");
        QCOMPARE(store.value("menuItemUsage"),
                 QVariant(QVariantMap{
                     {"org.editor", QVariantMap{{"File → Save", qint64(1)}, {"Edit → Undo", qint64(4)}}}}));
        QCOMPARE(tracker.count("org.editor", "Edit → Undo"), 4);

        // A value of the wrong shape written elsewhere empties the counts, as at loading.
        store.writeFromAnotherProcess("menuItemUsage", QString("oops"));
        QVERIFY(tracker.usageData().isEmpty());
    }

    void resetKeepsTheKeyWithAnEmptyDictionary() {
        MemoryPreferenceStore store;
        Preferences preferences(store);
        UsageTracker tracker(preferences);
        tracker.recordUsage("org.editor", "File → Save");
        tracker.resetUsage();
        QVERIFY(tracker.usageData().isEmpty());
        QCOMPARE(store.value("menuItemUsage"), QVariant(QVariantMap{}));
    }
};

QTEST_GUILESS_MAIN(UsageTrackerTest)
#include "tst_usagetracker.moc"

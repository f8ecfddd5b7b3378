#include "search/Ranking.h"
#include "search/UsageTracker.h"
#include "support/MemoryPreferenceStore.h"
#include "support/MenuItems.h"

#include <QTest>

#include <limits>

using namespace cv;
using namespace cv::testing;

class UsageTrackerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aRunAddsOneUpToTheBound_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<qint64>("after");
        QTest::newRow("first run") << QVariant() << qint64(1);
        QTest::newRow("counted before") << QVariant(qint64(41)) << qint64(42);
        QTest::newRow("at the bound")
            << QVariant(qint64(std::numeric_limits<int>::max())) << qint64(std::numeric_limits<int>::max());
    }
    void aRunAddsOneUpToTheBound() {
        QFETCH(QVariant, stored);
        QFETCH(qint64, after);
        MemoryPreferenceStore store;
        if (stored.isValid()) {
            store.setValue("menuItemUsage",
                           QVariantMap{{"org.editor", QVariantMap{{"File → Save", stored}}}});
        }
        const int written = store.writeCount();
        Preferences preferences(store);
        UsageTracker tracker(preferences);
        QCOMPARE(store.writeCount(), written);  // loading writes nothing

        tracker.recordUsage("org.editor", "File → Save");
        const QVariantMap expected{{"org.editor", QVariantMap{{"File → Save", after}}}};
        QCOMPARE(store.value("menuItemUsage"), QVariant(expected));
        QCOMPARE(qint64(tracker.count("org.editor", "File → Save")), after);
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
        QTest::newRow("one count beyond the bound") << QVariant(QVariantMap{
            {"org.good", QVariantMap{{"File → Save", qint64(std::numeric_limits<int>::max()) + 1}}}});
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

    // An application now known by a better key (its desktop entry instead of its window class) keeps the
    // counts stored under the key it had: they lift its items, and its next run moves them to the new key.
    void countsUnderAFormerKeyCarryOver() {
        MemoryPreferenceStore store;
        store.setValue("menuItemUsage", QVariantMap{{"Mousepad", QVariantMap{{"File → Save", qint64(3)}}},
                                                    {"org.other", QVariantMap{{"File → Save", qint64(9)}}}});
        Preferences preferences(store);
        UsageTracker tracker(preferences);
        MenuItem save = makeItem("File → Save", "org.xfce.mousepad");
        save.formerAppBundleIDs = {QStringLiteral("Mousepad")};
        MenuItem open = makeItem("File → Open", "org.xfce.mousepad");
        open.formerAppBundleIDs = save.formerAppBundleIDs;
        const PreparedMenu menu({open, save});
        QCOMPARE(menu.rank("", tracker.usageData()).first().item->pathKey(), QStringLiteral("File → Save"));

        tracker.recordUsage(save.applicationKey(), save.pathKey(), save.formerApplicationKeys());
        QCOMPARE(store.value("menuItemUsage"),
                 QVariant(QVariantMap{{"org.xfce.mousepad", QVariantMap{{"File → Save", qint64(4)}}},
                                      {"org.other", QVariantMap{{"File → Save", qint64(9)}}}}));
        // Once the new key has counts, a former key's are not looked at.
        QCOMPARE(UsageTracker::keyWithCounts(tracker.usageData(), "org.xfce.mousepad", {"org.other"}),
                 QStringLiteral("org.xfce.mousepad"));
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

#include "app/FirstLaunch.h"
#include "settings/PreferenceKeys.h"
#include "support/MemoryPreferenceStore.h"

#include <QTest>

using namespace cv;
using namespace cv::testing;

class FirstLaunchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void check_data() {
        QTest::addColumn<QVariant>("stored");  // hasLaunchedBefore before the launch; invalid: absent
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("opens");
        QTest::newRow("first launch, granted") << QVariant() << true << true;
        QTest::newRow("first launch, not granted") << QVariant() << false << true;
        QTest::newRow("marker false, granted") << QVariant(false) << true << true;
        QTest::newRow("marker of another type, granted") << QVariant(QStringLiteral("yes")) << true << true;
        QTest::newRow("later launch, granted") << QVariant(true) << true << false;
        QTest::newRow("later launch, not granted") << QVariant(true) << false << true;
    }
    void check() {
        QFETCH(QVariant, stored);
        QFETCH(bool, trusted);
        QFETCH(bool, opens);
        MemoryPreferenceStore store;
        if (stored.isValid()) {
            store.setValue(PreferenceKeys::hasLaunchedBefore, stored);
        }
        Preferences preferences(store);
        const int writesBefore = store.writeCount();
        const bool markerBefore = preferences.hasLaunchedBefore();

        QCOMPARE(FirstLaunch::opensOnboarding(preferences, trusted), opens);
        QList<bool> markerWhileShowing;
        const bool opened = FirstLaunch::check(
            preferences, trusted, [&] { markerWhileShowing.append(preferences.hasLaunchedBefore()); });

        QCOMPARE(opened, opens);
        // The window opens first, the marker is written after it, on every opening.
        QCOMPARE(markerWhileShowing, opens ? QList<bool>{markerBefore} : QList<bool>{});
        QCOMPARE(store.writeCount() - writesBefore, opens ? 1 : 0);
        QCOMPARE(preferences.hasLaunchedBefore(), opens || markerBefore);
    }
};

QTEST_GUILESS_MAIN(FirstLaunchTest)
#include "tst_firstlaunch.moc"

#include "settings/PreferenceKeys.h"
#include "settings/Preferences.h"
#include "support/MemoryPreferenceStore.h"

#include <QTest>

using namespace cv;

namespace {

// What the app sees for a key, through the accessor it would use; an invalid QVariant stands for "none".
QVariant observed(const Preferences& preferences, QLatin1StringView key) {
    const auto orNone = [](const auto& optional) { return optional ? QVariant(*optional) : QVariant(); };
    namespace Keys = PreferenceKeys;
    if (key == Keys::hasLaunchedBefore) {
        return preferences.hasLaunchedBefore();
    }
    if (key == Keys::hotkeyMode) {
        return orNone(preferences.readString(key));
    }
    if (key == Keys::customHotkeyKeyCode) {
        return preferences.contains(key) ? QVariant::fromValue(preferences.readInteger(key)) : QVariant();
    }
    if (key == Keys::hideMenuBarIcon) {
        return preferences.hideMenuBarIcon();
    }
    if (key == Keys::launchAtLogin) {
        return preferences.launchAtLogin();
    }
    if (key == Keys::appearance) {
        return preferences.appearance();
    }
    if (key == Keys::analyticsEnabled) {
        return preferences.analyticsEnabled();
    }
    if (key == Keys::autoUpdateCheck) {
        return preferences.autoUpdateCheck();
    }
    if (key == Keys::lastUpdateCheckDate) {
        return orNone(preferences.lastUpdateCheckDate());
    }
    if (key == Keys::menuItemUsage) {
        return orNone(preferences.readDictionary(key));
    }
    qFatal("no reader for %s", key.data());
}

}  // namespace

class PreferencesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readAnswers_data();
    void readAnswers();
};

void PreferencesTest::readAnswers_data() {
    QTest::addColumn<QLatin1StringView>("key");
    QTest::addColumn<QVariant>("stored");  // invalid: nothing stored
    QTest::addColumn<QVariant>("expected");

    namespace Keys = PreferenceKeys;
    const QVariant none;
    const QDateTime date(QDate(2026, 12, 17), QTime(10, 54, 55, 250), Qt::UTC);
    const QVariantMap usage{{QStringLiteral("File > Open"), QVariant::fromValue(qint64(3))}};

    QTest::newRow("fresh hasLaunchedBefore") << Keys::hasLaunchedBefore << none << QVariant(false);
    QTest::newRow("fresh hotkeyMode") << Keys::hotkeyMode << none << none;
    QTest::newRow("fresh customHotkeyKeyCode") << Keys::customHotkeyKeyCode << none << none;
    QTest::newRow("fresh hideMenuBarIcon") << Keys::hideMenuBarIcon << none << QVariant(false);
    QTest::newRow("fresh launchAtLogin") << Keys::launchAtLogin << none << QVariant(false);
    QTest::newRow("fresh appearance") << Keys::appearance << none << QVariant(QStringLiteral("system"));
    QTest::newRow("fresh analyticsEnabled") << Keys::analyticsEnabled << none << QVariant(false);
    QTest::newRow("fresh autoUpdateCheck") << Keys::autoUpdateCheck << none << QVariant(true);
    QTest::newRow("fresh lastUpdateCheckDate") << Keys::lastUpdateCheckDate << none << none;
    QTest::newRow("fresh menuItemUsage") << Keys::menuItemUsage << none << none;

    QTest::newRow("string true in analyticsEnabled")
        << Keys::analyticsEnabled << QVariant(QStringLiteral("true")) << QVariant(false);
    QTest::newRow("integer 1 in hasLaunchedBefore")
        << Keys::hasLaunchedBefore << QVariant(1) << QVariant(false);
    QTest::newRow("double 1 in hideMenuBarIcon") << Keys::hideMenuBarIcon << QVariant(1.0) << QVariant(false);
    QTest::newRow("string false in autoUpdateCheck")
        << Keys::autoUpdateCheck << QVariant(QStringLiteral("false")) << QVariant(true);
    QTest::newRow("integer 0 in autoUpdateCheck") << Keys::autoUpdateCheck << QVariant(0) << QVariant(true);
    QTest::newRow("bool false in autoUpdateCheck")
        << Keys::autoUpdateCheck << QVariant(false) << QVariant(false);
    QTest::newRow("integer in hotkeyMode") << Keys::hotkeyMode << QVariant(2) << none;
    QTest::newRow("bool in appearance")
        << Keys::appearance << QVariant(true) << QVariant(QStringLiteral("system"));
    QTest::newRow("string date in lastUpdateCheckDate")
        << Keys::lastUpdateCheckDate << QVariant(date.toString(Qt::ISODateWithMs)) << none;
    QTest::newRow("string in menuItemUsage") << Keys::menuItemUsage << QVariant(QStringLiteral("{}")) << none;
    QTest::newRow("string in customHotkeyKeyCode is present as 0")
        << Keys::customHotkeyKeyCode << QVariant(QStringLiteral("49")) << QVariant::fromValue(qint64(0));

    QTest::newRow("bool true in analyticsEnabled")
        << Keys::analyticsEnabled << QVariant(true) << QVariant(true);
    QTest::newRow("dark appearance") << Keys::appearance << QVariant(QStringLiteral("dark"))
                                     << QVariant(QStringLiteral("dark"));
    QTest::newRow("customHotkeyKeyCode 0 is present")
        << Keys::customHotkeyKeyCode << QVariant(0) << QVariant::fromValue(qint64(0));
    QTest::newRow("customHotkeyKeyCode int reads as integer")
        << Keys::customHotkeyKeyCode << QVariant(49) << QVariant::fromValue(qint64(49));
    QTest::newRow("date in lastUpdateCheckDate")
        << Keys::lastUpdateCheckDate << QVariant(date) << QVariant(date);
    QTest::newRow("map in menuItemUsage") << Keys::menuItemUsage << QVariant(usage) << QVariant(usage);
}

void PreferencesTest::readAnswers() {
    QFETCH(QLatin1StringView, key);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);

    testing::MemoryPreferenceStore store;
    if (stored.isValid()) {
        store.setValue(key, stored);
    }
    const QVariant actual = observed(Preferences(store), key);

    QCOMPARE(actual.typeId(), expected.typeId());
    QCOMPARE(actual, expected);
}

QTEST_GUILESS_MAIN(PreferencesTest)
#include "tst_preferences.moc"

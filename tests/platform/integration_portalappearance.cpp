// The desktop's colour-scheme preference as the desktop portal publishes it, on the headless session's bus:
// the test serves the portal's settings interface, in the form older portals answer Read (the value wrapped
// twice), and changes the setting the way the portal announces it.
#include "platform/linux/xdg/PortalAppearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

using namespace cv;

namespace {

const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

class PortalSettings : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint scheme = 1;  // prefer dark
    int reads = 0;

    void announce(uint value) {
        scheme = value;
        QDBusMessage signal = QDBusMessage::createSignal(
            portalPath, QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(value));
        QDBusConnection::sessionBus().send(signal);
    }

public Q_SLOTS:
    QDBusVariant Read(const QString& group, const QString& key) {
        ++reads;
        if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme")) {
            return QDBusVariant(QString());
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
    }
};

}  // namespace

class PortalAppearanceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void withoutAPortalThereIsNoPreference() {
        PortalAppearance appearance;
        QSignalSpy changes(&appearance, &DesktopAppearance::colorSchemeChanged);
        // Asked without waiting: the answer (an error, no portal runs) comes through the event loop.
        QCOMPARE(appearance.colorScheme(), ColorSchemePreference::none);
        QVERIFY(!changes.wait(1500));
        QCOMPARE(appearance.colorScheme(), ColorSchemePreference::none);
    }

    void thePortalsPreferenceIsReadAndFollowed() {
        PortalSettings portal;
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.registerObject(portalPath, &portal, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

        PortalAppearance appearance;
        QSignalSpy changes(&appearance, &DesktopAppearance::colorSchemeChanged);
        QVERIFY(changes.wait());
        QCOMPARE(appearance.colorScheme(), ColorSchemePreference::dark);
        QCOMPARE(portal.reads, 1);

        portal.announce(2);
        QVERIFY(changes.wait());
        QCOMPARE(appearance.colorScheme(), ColorSchemePreference::light);
        portal.announce(0);
        QVERIFY(changes.wait());
        QCOMPARE(appearance.colorScheme(), ColorSchemePreference::none);
        bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    void settingValues_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("scheme");
        QTest::newRow("dark") << QVariant(1u) << int(ColorSchemePreference::dark);
        QTest::newRow("light") << QVariant(2u) << int(ColorSchemePreference::light);
        QTest::newRow("no preference") << QVariant(0u) << int(ColorSchemePreference::none);
        QTest::newRow("unknown number") << QVariant(7u) << int(ColorSchemePreference::none);
        QTest::newRow("a string") << QVariant(QStringLiteral("dark")) << int(ColorSchemePreference::none);
        QTest::newRow("wrapped") << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u))))
                                 << int(ColorSchemePreference::dark);
    }
    void settingValues() {
        QFETCH(QVariant, value);
        QFETCH(int, scheme);
        QCOMPARE(int(PortalAppearance::fromSetting(value)), scheme);
    }
};

QTEST_GUILESS_MAIN(PortalAppearanceTest)
#include "integration_portalappearance.moc"

// The GTK menu source in a Wayland session, against our GtkApplication fixture as a native Wayland client:
// no X11 window names its model, so the source finds the process's connection on the session bus.
#include "platform/linux/menumodel/GtkSessionBus.h"
#include "support/GtkMenuReads.h"
#include "support/LaunchedApplication.h"

#include <QTest>

using namespace cv;
using namespace cv::testing;

class GtkMenuModelWaylandTest : public QObject {
    Q_OBJECT
private:
    X11GtkMenuWindows windows;  // XWayland's: it knows no window of a Wayland client
    GtkMenuModelSource source{x11GtkMenuLookup(windows)};

private Q_SLOTS:
    void aWaylandClientsModelIsFoundOnTheBus_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("owns its id: by the id's path") << QStringList{};
        QTest::newRow("non-unique: by a walk of its objects") << QStringList{QStringLiteral("--non-unique")};
    }
    void aWaylandClientsModelIsFoundOnTheBus() {
        QFETCH(QStringList, arguments);
        LaunchedApplication fixture(QStringLiteral(CINDERVAULT_GTK_MODEL_FIXTURE_PATH), arguments);
        QByteArray output;
        QVERIFY(LaunchedApplication::waitFor([&] {
            output += fixture.process().readAllStandardOutput();
            return output.contains("ready\n");
        }));
        QVERIFY(!windows.propertiesOf(fixture.pid()));  // not an X11 client
        const std::optional<gtkmenu::GtkMenuAddress> address = offMainThread([&] {
            return source.addressOf(RunningApplication{fixture.pid(), {}, {}});
        });
        QVERIFY(address);
        const QString base = QStringLiteral("/org/cindervault/test/Model_Fixture");
        QCOMPARE(address->menubarPath, base + QStringLiteral("/menus/menubar"));
        QCOMPARE(address->applicationPath, base);
        QCOMPARE(address->windowPath, base + QStringLiteral("/window/1"));

        QProcess describe;
        describe.start(QStringLiteral(CINDERVAULT_GTK_MODEL_FIXTURE_PATH), {QStringLiteral("--describe")});
        QVERIFY(describe.waitForFinished(10000));
        const QList<MenuItem> items = gtkMenuItems(source, fixture.pid());
        // The same items as on X11 (the X11 test compares them line by line with the fixture's own list).
        QCOMPARE(items.size(), qsizetype(describe.readAllStandardOutput().count("\"path\"")));
        QVERIFY(listing(items).contains(QStringLiteral("View → Zoom → Full Screen  F11")));
        QVERIFY(listing(items).contains(QStringLiteral("Edit → Undo  Ctrl+Z  (disabled)")));
    }
};

QTEST_GUILESS_MAIN(GtkMenuModelWaylandTest)
#include "integration_wayland_gtkmenumodel.moc"

// The desktop portal's global shortcuts on the headless session's bus, served by the test as
// xdg-desktop-portal 1.16 speaks them: the toggle is bound in a session of its own, that session's presses
// are delivered, and a missing or refusing portal is a failure said once.
#include "platform/linux/xdg/PortalGlobalShortcuts.h"
#include "support/GlobalShortcutsPortal.h"

#include <QSignalSpy>
#include <QTest>

using namespace cv;
using namespace cv::testing;

namespace {

const DesktopShortcut::Request toggle{QStringLiteral("toggle"), QStringLiteral("Open the search panel"),
                                      QStringLiteral("CTRL+ALT+space")};

}  // namespace

class PortalGlobalShortcutsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theToggleIsBoundAndItsSessionsPressesDelivered() {
        GlobalShortcutsPortal portal;
        QVERIFY(portal.serve());
        PortalGlobalShortcuts shortcuts(QStringLiteral("com.example.App"));
        QSignalSpy bound(&shortcuts, &DesktopShortcut::bound);
        QSignalSpy failed(&shortcuts, &DesktopShortcut::failed);
        QSignalSpy activated(&shortcuts, &DesktopShortcut::activated);

        shortcuts.bind(toggle);
        QVERIFY(bound.wait());
        QCOMPARE(bound.first().first().toString(), QStringLiteral("Ctrl+Alt+Space"));
        QCOMPARE(portal.bound.size(), 1);
        QCOMPARE(portal.bound[0].id, QStringLiteral("toggle"));
        QCOMPARE(portal.bound[0].properties.value(QStringLiteral("description")).toString(),
                 QStringLiteral("Open the search panel"));
        QCOMPARE(portal.bound[0].properties.value(QStringLiteral("preferred_trigger")).toString(),
                 QStringLiteral("CTRL+ALT+space"));

        // Another program's session is not this one's: its press is ignored, in the bus's order.
        portal.press(QStringLiteral("toggle"),
                     GlobalShortcutsPortal::path + QStringLiteral("/session/x/other"));
        portal.press(QStringLiteral("toggle"), portal.session);
        QVERIFY(activated.wait());
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().toString(), QStringLiteral("toggle"));
        QVERIFY(failed.isEmpty());
    }

    void aMissingOrRefusingPortalFails_data() {
        QTest::addColumn<bool>("served");
        QTest::addColumn<uint>("sessionAnswer");
        QTest::addColumn<uint>("bindAnswer");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no portal") << false << 0u << 0u
                                   << QStringLiteral("the desktop portal has no global shortcuts");
        QTest::newRow("no session") << true << 2u << 0u
                                    << QStringLiteral("no shortcut session: the portal ended");
        QTest::newRow("declined") << true << 0u << 1u
                                  << QStringLiteral("the shortcut was not bound: the user declined it");
    }
    void aMissingOrRefusingPortalFails() {
        QFETCH(bool, served);
        QFETCH(uint, sessionAnswer);
        QFETCH(uint, bindAnswer);
        QFETCH(QString, reason);
        GlobalShortcutsPortal portal;
        portal.sessionAnswer = sessionAnswer;
        portal.bindAnswer = bindAnswer;
        QVERIFY(!served || portal.serve());
        PortalGlobalShortcuts shortcuts(QStringLiteral("com.example.App"));
        QSignalSpy bound(&shortcuts, &DesktopShortcut::bound);
        QSignalSpy failed(&shortcuts, &DesktopShortcut::failed);

        shortcuts.bind(toggle);
        QVERIFY(failed.wait());
        QVERIFY2(failed.first().first().toString().startsWith(reason),
                 qPrintable(failed.first().first().toString()));
        QVERIFY(!failed.wait(200));  // said once
        QVERIFY(bound.isEmpty());
        if (served && sessionAnswer != 0) {
            portal.press(QStringLiteral("toggle"), portal.session);  // no session was taken: nothing follows
            QSignalSpy activated(&shortcuts, &DesktopShortcut::activated);
            QVERIFY(!activated.wait(200));
        }
    }
};

QTEST_GUILESS_MAIN(PortalGlobalShortcutsTest)
#include "integration_portalglobalshortcuts.moc"

// The panel's key as the desktop binds it: asked for only where no installed file binds it already (one
// press would otherwise toggle twice), and its presses reach the panel as the gesture's do.
#include "hotkey/DesktopShortcutRoute.h"
#include "support/FakeDesktopShortcut.h"
#include "support/HotkeyHarness.h"

#include <QTest>

using namespace cv;
using namespace cv::testing;

namespace {

struct Harness : HotkeyHarness {
    HotkeyService& hotkey = make();
    FakeDesktopShortcut desktop;
    DesktopShortcutRoute route{desktop, hotkey};
};

}  // namespace

class DesktopShortcutRouteTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void withoutAnInstalledFileTheToggleIsBoundAndPressesActivate() {
        Harness h;
        h.route.start();
        QCOMPARE(h.desktop.requests.size(), 1);
        QCOMPARE(h.desktop.requests[0].id, QStringLiteral("toggle"));
        QCOMPARE(h.desktop.requests[0].description, QStringLiteral("Open the search panel"));
        QCOMPARE(h.desktop.requests[0].preferredTrigger, QStringLiteral("CTRL+ALT+space"));

        QTest::ignoreMessage(QtInfoMsg, "the desktop bound the panel's key (Ctrl+Alt+Space)");
        Q_EMIT h.desktop.bound(QStringLiteral("Ctrl+Alt+Space"));
        h.desktop.press(QStringLiteral("toggle"));
        h.desktop.press(QStringLiteral("another"));
        QCOMPARE(h.activationsAfterEvents(), 1);

        // Held like the gesture while the shortcut recorder takes the keyboard.
        h.hotkey.suspendActivation(true);
        h.desktop.press(QStringLiteral("toggle"));
        QCOMPARE(h.activationsAfterEvents(), 1);
        h.hotkey.suspendActivation(false);
        h.desktop.press(QStringLiteral("toggle"));
        QCOMPARE(h.activationsAfterEvents(), 2);
    }

    void anInstalledFileLeavesTheKeyToTheDesktop() {
        Harness h;
        h.desktop.installed = QStringLiteral("/usr/share/kglobalaccel/app.desktop");
        QTest::ignoreMessage(QtInfoMsg,
                             "the desktop binds the panel's key from "
                             "/usr/share/kglobalaccel/app.desktop; no shortcut of the resident's own");
        h.route.start();
        QVERIFY(h.desktop.requests.isEmpty());
        h.desktop.press(QStringLiteral("toggle"));
        QCOMPARE(h.activationsAfterEvents(), 0);
    }

    void aFailureIsLoggedAndTheGestureStillWorks() {
        Harness h;
        h.route.start();
        QTest::ignoreMessage(QtInfoMsg, "no desktop shortcut for the panel: the user declined it");
        Q_EMIT h.desktop.failed(QStringLiteral("the user declined it"));
        h.hotkey.activateFromDesktop();
        QCOMPARE(h.activationsAfterEvents(), 1);
    }
};

QTEST_GUILESS_MAIN(DesktopShortcutRouteTest)
#include "tst_desktopshortcutroute.moc"

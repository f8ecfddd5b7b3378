// The first run in the Wayland session (Weston nested in Xvfb, with XWayland), as a user goes through it: the
// resident's first-run window opens on XWayland, the user clicks its bottom button, clicks into a native
// Wayland application and types; every key reaches that application.
#include "platform/linux/xdg/JsonPreferenceStore.h"
#include "settings/PreferenceKeys.h"
#include "settings/Preferences.h"
#include "support/LaunchedApplication.h"
#include "support/ObservedResident.h"
#include "support/ShellOutput.h"

#include <QRegularExpression>
#include <QTest>

using namespace cv;
using namespace cv::testing;

namespace {

// On the seat: the Xvfb display that Weston runs in, not XWayland's.
void onSeat(const QString& arguments) {
    shellOutput(QStringLiteral("DISPLAY=%1 xdotool %2")
                    .arg(qEnvironmentVariable("CINDERVAULT_HEADLESS_DISPLAY"), arguments));
}

// The first-run window's place on the screen: XWayland's absolute place of its content, which is where Weston
// shows it; empty while there is none.
QRect firstRunWindow() {
    const QString window = shellOutput(
        QStringLiteral("xdotool search --onlyvisible --name '^Welcome to Cindervault$' | head -n 1"));
    if (window.isEmpty()) {
        return {};
    }
    const auto field = [](const QString& info, const QString& name) {
        const QRegularExpressionMatch found =
            QRegularExpression(name + QStringLiteral(":\\s+(-?\\d+)")).match(info);
        return found.hasMatch() ? found.captured(1).toInt() : 0;
    };
    const QString info = shellOutput(QStringLiteral("xwininfo -id %1").arg(window));
    // Until Weston's window manager has placed the frame around it, the window sits at its place in the
    // frame.
    if (field(info, QStringLiteral("Absolute upper-left X")) ==
        field(info, QStringLiteral("Relative upper-left X"))) {
        return {};
    }
    return QRect(field(info, QStringLiteral("Absolute upper-left X")),
                 field(info, QStringLiteral("Absolute upper-left Y")), field(info, QStringLiteral("Width")),
                 field(info, QStringLiteral("Height")));
}

}  // namespace

class WaylandFirstRunTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(qEnvironmentVariableIsSet("WAYLAND_DISPLAY"),
                 "run inside the Wayland session (scripts/headless-session --wayland)");
        // The resident chooses its Qt platform itself, as on a desktop where nobody set one: XWayland's.
        qunsetenv("QT_QPA_PLATFORM");
    }

    // Five first runs in a row, each with a fresh resident: keys were lost in some.
    void keysTypedAfterTheFirstRunReachTheApplicationClickedInto() {
        QProcessEnvironment native = QProcessEnvironment::systemEnvironment();
        native.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland"));
        ObservedProgram sink(QStringLiteral("/usr/bin/python3"), native,
                             {QStringLiteral(CINDERVAULT_KEY_SINK_PATH)});
        QVERIFY(sink.waitToSay(QStringLiteral("ready")));
        QVERIFY(sink.waitToSay(QStringLiteral("focus in")));
        // The session has Weston's pointer where the seat's is (scripts/headless-session): the application
        // sees the first move.
        onSeat(QStringLiteral("mousemove 300 600"));
        QVERIFY(sink.waitToSay(QStringLiteral("pointer")));
        for (int run = 0; run < 5; ++run) {
            {
                JsonPreferenceStore store;
                Preferences(store).writeBool(PreferenceKeys::hasLaunchedBefore, false);
            }
            const qsizetype sinkBefore = sink.lineCount();
            ObservedResident resident(true);
            QVERIFY(resident.waitToSay(QStringLiteral("cindervault.app: ready")));
            // The new window has the keyboard, and is where Weston shows it.
            QVERIFY(
                sink.waitForLine(QRegularExpression(QStringLiteral("^focus out$")), sinkBefore).hasMatch());
            QRect window;
            QVERIFY(
                LaunchedApplication::waitFor([&window] { return !(window = firstRunWindow()).isEmpty(); }));

            // Its bottom button, centred 32 above the bottom edge (the window's padding) plus half its
            // height.
            const QPoint button(window.center().x(), window.bottom() - 32 - 12);
            onSeat(QStringLiteral("mousemove %1 %2").arg(button.x()).arg(button.y()));
            if (!qEnvironmentVariableIsEmpty("CINDERVAULT_SEAT_SHOTS")) {
                shellOutput(QStringLiteral("DISPLAY=%1 import -window root %2/seat-%3.png")
                                .arg(qEnvironmentVariable("CINDERVAULT_HEADLESS_DISPLAY"),
                                     qEnvironmentVariable("CINDERVAULT_SEAT_SHOTS"))
                                .arg(run));
            }
            onSeat(QStringLiteral("click 1"));
            QVERIFY2(LaunchedApplication::waitFor([] { return firstRunWindow().isEmpty(); }),
                     qPrintable(QStringLiteral("clicked at %1,%2 in %3,%4 %5x%6")
                                    .arg(button.x())
                                    .arg(button.y())
                                    .arg(window.x())
                                    .arg(window.y())
                                    .arg(window.width())
                                    .arg(window.height())));

            // A click into the application, far from where the window was, and keys typed at once.
            onSeat(QStringLiteral("mousemove 40 %1 click 1").arg(window.top() < 508 ? 990 : 60));
            const qsizetype clicked = sink.lineCount();
            const QString word = QStringLiteral("run%1").arg(run);
            onSeat(QStringLiteral("type --delay 40 %1").arg(word));
            const auto keysSinceClick = [&sink, clicked] {
                QString keys;
                for (const QString& line : sink.lines().mid(clicked)) {
                    if (line.startsWith(QStringLiteral("key "))) {
                        keys += line.mid(4);
                    }
                }
                return keys;
            };
            sink.waitForLine(QRegularExpression(QStringLiteral("^key %1$").arg(word.right(1))), clicked);
            QCOMPARE(keysSinceClick(), word);
        }
    }
};

QTEST_MAIN(WaylandFirstRunTest)
#include "integration_wayland_firstrun.moc"

// X11KeyEventSource against XTEST keys (xdotool) in a private X session (scripts/headless-session).
#include "platform/linux/x11/X11KeyEventSource.h"
#include "support/KeyEventText.h"
#include "support/LaunchedApplication.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace cv;
using cv::testing::keyEventText;
using cv::testing::LaunchedApplication;

namespace {

bool run(const QString& program, const QStringList& arguments) {
    return QProcess::execute(program, arguments) == 0;
}

// Types while the event loop runs, so that keys arrive as they are typed: held keys repeat meanwhile.
bool xdotool(const QStringList& arguments) {
    return LaunchedApplication::runToEnd(QStringLiteral("xdotool"), arguments);
}

bool xset(const QStringList& arguments) {
    return run(QStringLiteral("xset"), arguments);
}

}  // namespace

class X11KeysTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"),
                 "run inside a private X session (scripts/headless-session)");
        QVERIFY(xset({QStringLiteral("r"), QStringLiteral("on")}));
        QVERIFY(
            xset({QStringLiteral("r"), QStringLiteral("rate"), QStringLiteral("200"), QStringLiteral("30")}));
        clock_.start();
        QVERIFY(source_.start(recorder()));
        QVERIFY(!source_.capabilities().reportsSecureInput);
        QVERIFY(!source_.capabilities().needsAccessibilityPermission);
    }
    void init() {
        events_.clear();
        times_.clear();
    }

    void sequences_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("events");
        // xdotool releases modifiers twice.
        QTest::newRow("ctrl+c") << QStringList{"key", "ctrl+c"}
                                << QStringList{"flags 0x100000", "down 8 0x100000", "flags 0x0"};
        QTest::newRow("Ctrl tapped twice")
            << QStringList{"key", "Control_L", "Control_L"}
            << QStringList{"flags 0x100000", "flags 0x0", "flags 0x100000", "flags 0x0"};
        QTest::newRow("Super") << QStringList{"key", "super"} << QStringList{"flags 0x40000", "flags 0x0"};
        QTest::newRow("Alt") << QStringList{"key", "alt"} << QStringList{"flags 0x80000", "flags 0x0"};
        QTest::newRow("Ctrl held past the repeat delay")
            << QStringList{"keydown", "Control_L", "sleep", "0.6", "keyup", "Control_L"}
            << QStringList{"flags 0x100000", "flags 0x0"};
        QTest::newRow("Caps Lock twice")
            << QStringList{"key", "Caps_Lock", "Caps_Lock"}
            << QStringList{"flags 0x10000", "flags 0x10000", "flags 0x10000", "flags 0x0"};
        QTest::newRow("function and keypad keys")
            << QStringList{"key", "F5", "KP_Enter"} << QStringList{"down 96 0x0", "down 76 0x0"};
    }
    void sequences() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, events);
        QVERIFY(xdotool(arguments));
        QTRY_COMPARE(events_, events);
    }

    // Raw events carry no repeats: they come from the source, at the rate xset gave the server.
    void heldLetterRepeatsAtTheServersRate() {
        QVERIFY(holdAThenPressEscape(QStringLiteral("1")));
        const qsizetype downs = events_.size() - 1;
        QCOMPARE(events_.count(QStringLiteral("down 0 0x0")), downs);
        QVERIFY2(downs >= 1 + 20 && downs <= 1 + 30, qPrintable(QString::number(downs)));
        const qint64 delay = times_[1] - times_[0];
        QVERIFY2(delay >= 190 && delay <= 350, qPrintable(QString::number(delay)));
        const double interval = double(times_[downs - 1] - times_[1]) / double(downs - 2);
        QVERIFY2(interval >= 28 && interval <= 45, qPrintable(QString::number(interval)));
    }

    void repeatSwitchedOffMeansOneKeyDown() {
        QVERIFY(xset({QStringLiteral("r"), QStringLiteral("off")}));
        const bool held = holdAThenPressEscape(QStringLiteral("0.6"));
        QVERIFY(xset({QStringLiteral("r"), QStringLiteral("on")}));
        QVERIFY(held);
        QCOMPARE(events_, (QStringList{"down 0 0x0", "down 53 0x0"}));
    }

    // F20 is on no key until xmodmap puts it on a spare keycode.
    void aChangedKeymapIsReadAgain() {
        const QString xmodmap = QStringLiteral("xmodmap");
        QVERIFY(run(xmodmap, {QStringLiteral("-e"), QStringLiteral("keycode 8 = F20")}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("F20")}));
        QTRY_COMPARE(events_, QStringList{"down 90 0x0"});
        QVERIFY(run(xmodmap, {QStringLiteral("-e"), QStringLiteral("keycode 8 =")}));
    }

    void focusedWindowStillGetsTheKey() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString marker = dir.filePath(QStringLiteral("marker"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CINDERVAULT_FIXTURE_MARKER"), marker);
        LaunchedApplication fixture(QStringLiteral(CINDERVAULT_FIXTURE_PATH),
                                    {QStringLiteral("--marker-on-trigger")}, environment);
        QByteArray output;
        QVERIFY(LaunchedApplication::waitFor([&] {
            output += fixture.process().readAllStandardOutput();
            return output.contains("ready");
        }));
        QVERIFY(LaunchedApplication::waitFor([&] { return activeWindowPid() == fixture.pid(); }));
        events_.clear();

        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+n")}));
        QTRY_COMPARE(events_, (QStringList{"flags 0x100000", "down 45 0x100000", "flags 0x0"}));
        QVERIFY(LaunchedApplication::waitFor([&] {
            QFile file(marker);
            return file.open(QIODevice::ReadOnly) && file.readAll() == "New\n";
        }));
    }

    void stopStopsAndStartResumes() {
        source_.stop();
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("alt")}));
        QVERIFY(source_.start(recorder()));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("super")}));
        QTRY_COMPARE(events_, (QStringList{"flags 0x40000", "flags 0x0"}));
    }

    // A key held and Caps Lock locked while stopped count from the start.
    void startReadsTheKeyboardAsItIs() {
        source_.stop();
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("Control_L")}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")}));
        QVERIFY(source_.start(recorder()));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("c")}));
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")}));
        QTRY_COMPARE(events_,
                     (QStringList{"down 8 0x110000", "flags 0x10000", "flags 0x10000", "flags 0x0"}));
    }

    void unreachableDisplayRefusesToStart() {
        X11KeyEventSource unreachable(":1999");
        QVERIFY(!unreachable.start([](const KeyEvent&) {}));
        unreachable.stop();
    }

private:
    KeyEventSource::Handler recorder() {
        return [this](const KeyEvent& event) {
            events_.append(keyEventText(event));
            times_.append(clock_.elapsed());
        };
    }

    // Holds "a" for `seconds` (xdotool's own sleep), then types Escape; answers once Escape has arrived,
    // so that every event of the hold has.
    bool holdAThenPressEscape(const QString& seconds) {
        return xdotool({QStringLiteral("keydown"), QStringLiteral("a"), QStringLiteral("sleep"), seconds,
                        QStringLiteral("keyup"), QStringLiteral("a"), QStringLiteral("key"),
                        QStringLiteral("Escape")}) &&
               LaunchedApplication::waitFor(
                   [&] { return events_.value(events_.size() - 1) == "down 53 0x0"; });
    }

    static pid_t activeWindowPid() {
        QProcess query;
        query.start(QStringLiteral("xdotool"),
                    {QStringLiteral("getactivewindow"), QStringLiteral("getwindowpid")});
        query.waitForFinished(5000);
        return pid_t(query.readAllStandardOutput().trimmed().toLongLong());
    }

    X11KeyEventSource source_;
    QElapsedTimer clock_;
    QStringList events_;
    QList<qint64> times_;
};

QTEST_GUILESS_MAIN(X11KeysTest)
#include "integration_x11keys.moc"

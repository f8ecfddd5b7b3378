#include "platform/linux/x11/X11KeyTracker.h"
#include "support/KeyEventText.h"

#include <QHash>
#include <QTest>

#include <vector>

#include <xkbcommon/xkbcommon-keysyms.h>

using namespace cv;
using cv::testing::keyEventText;

namespace {

struct FixtureKey {
    const char* name;
    xcb_keycode_t keycode;
    xcb_keysym_t unshifted;
    xcb_keysym_t shifted;
};

// Part of the X server's default map, two keysyms a keycode as GetKeyboardMapping answers them.
constexpr FixtureKey fixtureKeys[] = {
    {"Control_L", 37, XKB_KEY_Control_L, XKB_KEY_NoSymbol},
    {"a", 38, XKB_KEY_a, XKB_KEY_A},
    {"Shift_L", 50, XKB_KEY_Shift_L, XKB_KEY_NoSymbol},
    {"c", 54, XKB_KEY_c, XKB_KEY_C},
    {"Alt_L", 64, XKB_KEY_Alt_L, XKB_KEY_Meta_L},
    {"Caps_Lock", 66, XKB_KEY_Caps_Lock, XKB_KEY_NoSymbol},
    {"KP_1", 87, XKB_KEY_KP_End, XKB_KEY_KP_1},
    {"ISO_Level3_Shift", 92, XKB_KEY_ISO_Level3_Shift, XKB_KEY_NoSymbol},
    {"Control_R", 105, XKB_KEY_Control_R, XKB_KEY_NoSymbol},
    {"Super_L", 133, XKB_KEY_Super_L, XKB_KEY_NoSymbol},
    // A keycode the map fills only for the modifier mapping: no unshifted symbol.
    {"fake_Alt", 204, XKB_KEY_NoSymbol, XKB_KEY_Alt_L},
};

X11Keymap fixtureKeymap() {
    constexpr xcb_keycode_t first = 8;
    std::vector<xcb_keysym_t> keysyms(2 * (256 - first), XKB_KEY_NoSymbol);
    for (const FixtureKey& key : fixtureKeys) {
        keysyms[2 * (key.keycode - first)] = key.unshifted;
        keysyms[2 * (key.keycode - first) + 1] = key.shifted;
    }
    return X11Keymap::fromKeysyms(first, 2, keysyms);
}

xcb_keycode_t keycodeNamed(const QString& name) {
    for (const FixtureKey& key : fixtureKeys) {
        if (name == QLatin1String(key.name)) {
            return key.keycode;
        }
    }
    qFatal("no fixture key %s", qPrintable(name));
}

// Runs "+name" (press) and "-name" (release) as raw events; answers the events made, as text.
QStringList run(X11KeyTracker& tracker, const QStringList& script) {
    QStringList made;
    for (const QString& step : script) {
        xcb_input_raw_key_press_event_t event{};
        event.event_type = step.startsWith(u'+') ? XCB_INPUT_RAW_KEY_PRESS : XCB_INPUT_RAW_KEY_RELEASE;
        event.detail = keycodeNamed(step.mid(1));
        if (const std::optional<KeyEvent> out = tracker.translate(event)) {
            made << keyEventText(*out);
        }
    }
    return made;
}

X11KeyTracker fixtureTracker() {
    X11KeyTracker tracker;
    tracker.setKeymap(fixtureKeymap());
    return tracker;
}

}  // namespace

class X11KeyTrackerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void translates_data() {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("XTEST releases a modifier twice")
            << QStringList{"+Control_L", "-Control_L", "-Control_L"}
            << QStringList{"flags 0x100000", "flags 0x0"};
        QTest::newRow("ctrl+c as xdotool sends it")
            << QStringList{"+Control_L", "+c", "-Control_L", "-Control_L", "-c"}
            << QStringList{"flags 0x100000", "down 8 0x100000", "flags 0x0"};
        QTest::newRow("right and left Ctrl overlap")
            << QStringList{"+Control_R", "+Control_L", "-Control_R", "-Control_L"}
            << QStringList{"flags 0x100000", "flags 0x100000", "flags 0x100000", "flags 0x0"};
        QTest::newRow("Shift with Ctrl")
            << QStringList{"+Shift_L", "+Control_L", "+a", "-a", "-Control_L", "-Shift_L"}
            << QStringList{"flags 0x20000", "flags 0x120000", "down 0 0x120000", "flags 0x20000",
                           "flags 0x0"};
        QTest::newRow("Super is Control")
            << QStringList{"+Super_L", "-Super_L"} << QStringList{"flags 0x40000", "flags 0x0"};
        QTest::newRow("Alt is Option")
            << QStringList{"+Alt_L", "-Alt_L"} << QStringList{"flags 0x80000", "flags 0x0"};
        QTest::newRow("letter repeats") << QStringList{"+a", "+a", "+a", "-a", "-a"}
                                        << QStringList{"down 0 0x0", "down 0 0x0", "down 0 0x0"};
        QTest::newRow("Ctrl repeats") << QStringList{"+Control_L", "+Control_L", "+Control_L", "-Control_L"}
                                      << QStringList{"flags 0x100000", "flags 0x0"};
        QTest::newRow("letter repeats under Ctrl")
            << QStringList{"+Control_L", "+c", "+c", "-c", "-Control_L"}
            << QStringList{"flags 0x100000", "down 8 0x100000", "down 8 0x100000", "flags 0x0"};
        // Locked on the first press; unlocked on the release of the press that found it locked.
        QTest::newRow("Caps Lock as the server locks it")
            << QStringList{"+Caps_Lock", "-Caps_Lock", "-Caps_Lock", "+a", "-a",
                           "+Caps_Lock", "-Caps_Lock", "-Caps_Lock", "+a"}
            << QStringList{"flags 0x10000", "flags 0x10000", "down 0 0x10000",
                           "flags 0x10000", "flags 0x0",     "down 0 0x0"};
        QTest::newRow("releases of keys never pressed")
            << QStringList{"-a", "-Control_L", "-Caps_Lock"} << QStringList{};
        QTest::newRow("level shift is inert")
            << QStringList{"+ISO_Level3_Shift", "+a", "-a", "-ISO_Level3_Shift"} << QStringList{"down 0 0x0"};
        QTest::newRow("keypad with Num Lock off")
            << QStringList{"+KP_1", "-KP_1"} << QStringList{"down 83 0x0"};
        QTest::newRow("only the unshifted symbol counts")
            << QStringList{"+fake_Alt", "-fake_Alt"} << QStringList{"down 65535 0x0"};
    }
    void translates() {
        QFETCH(QStringList, script);
        QFETCH(QStringList, events);
        X11KeyTracker tracker = fixtureTracker();
        QCOMPARE(run(tracker, script), events);
    }

    void resetStartsFromTheServersState() {
        X11KeyTracker tracker = fixtureTracker();
        run(tracker, {"+Shift_L", "+c"});
        X11KeyTracker::KeysDown down;
        down.set(keycodeNamed("Control_L"));
        down.set(keycodeNamed("a"));
        tracker.reset(down, true);
        QCOMPARE(run(tracker, {"+a", "+c", "-Shift_L", "-Control_L"}),
                 (QStringList{"down 0 0x110000", "down 8 0x110000", "flags 0x10000"}));
    }

    void aKeyIsReleasedAsWhatItWasPressedAs() {
        X11KeyTracker tracker = fixtureTracker();
        run(tracker, {"+Control_L"});
        // The map changes while the key is down: Control_L's keycode now types "a".
        std::vector<xcb_keysym_t> keysyms(256, XKB_KEY_NoSymbol);
        keysyms[keycodeNamed("Control_L")] = XKB_KEY_a;
        tracker.setKeymap(X11Keymap::fromKeysyms(0, 1, keysyms));
        QCOMPARE(run(tracker, {"-Control_L", "+Control_L"}), (QStringList{"flags 0x0", "down 0 0x0"}));
    }
};

QTEST_APPLESS_MAIN(X11KeyTrackerTest)
#include "tst_x11keytracker.moc"

#include "hotkey/HotkeyService.h"
#include "menu/ShortcutText.h"
#include "settings/PreferenceKeys.h"
#include "support/HotkeyHarness.h"

#include <QSignalSpy>
#include <QTest>

using namespace cv;
using namespace cv::testing;

namespace {

constexpr quint64 cmd = ModifierFlag::command;
constexpr quint64 opt = ModifierFlag::option;
constexpr quint64 ctrl = ModifierFlag::control;
constexpr quint64 shift = ModifierFlag::shift;
constexpr quint64 caps = ModifierFlag::capsLock;
constexpr quint16 keyC = 8;
constexpr quint16 keyK = 40;

using Harness = HotkeyHarness;

// Runs a script of keyboard events: "t flags" or "t key:CODE flags" steps separated by ";", where t is in
// seconds and flags are modifier names joined by "+" ("cmd+shift"), "-" for none; "t hold" and "t release"
// hold and release activations.
void play(Harness& h, const QString& script) {
    double now = 0;
    for (const QString& step : script.split(';', Qt::SkipEmptyParts)) {
        const QStringList parts = step.simplified().split(' ');
        const double at = parts[0].toDouble();
        h.clock.advance(std::chrono::milliseconds(qRound64(at * 1000) - qRound64(now * 1000)));
        now = at;
        if (parts[1] == "hold" || parts[1] == "release") {
            h.service->suspendActivation(parts[1] == "hold");
            continue;
        }
        quint64 flags = 0;
        for (const QString& name : parts.last().split('+')) {
            flags |= name == "cmd"     ? cmd
                     : name == "opt"   ? opt
                     : name == "ctrl"  ? ctrl
                     : name == "shift" ? shift
                     : name == "caps"  ? caps
                                       : 0;
        }
        if (parts.size() == 3) {
            h.keyboard.keyDown(quint16(parts[1].section(':', 1).toUInt()), flags);
        } else {
            h.keyboard.flagsChanged(flags);
        }
    }
}

}  // namespace

class HotkeyServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void doubleTap_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("activations");
        QTest::newRow("0.25 s between releases") << "doubleTapCommand"
                                                 << "0 cmd; 0.05 -; 0.2 cmd; 0.3 -" << 1;
        QTest::newRow("0.3 s is too slow") << "doubleTapCommand"
                                           << "0 cmd; 0.05 -; 0.25 cmd; 0.35 -" << 0;
        QTest::newRow("a slow second tap is a new first")
            << "doubleTapCommand"
            << "0 cmd; 0.05 -; 0.3 cmd; 0.35 -; 0.4 cmd; 0.5 -" << 1;
        QTest::newRow("shift cancels") << "doubleTapCommand"
                                       << "0 cmd; 0.05 cmd+shift; 0.1 -; 0.15 cmd; 0.2 -" << 0;
        QTest::newRow("shift forgets the first tap")
            << "doubleTapCommand"
            << "0 cmd; 0.05 -; 0.1 shift; 0.12 -; 0.15 cmd; 0.2 -" << 0;
        QTest::newRow("cmd-c in between still taps") << "doubleTapCommand"
                                                     << "0 cmd; 0.05 key:8 cmd; 0.1 -; 0.2 cmd; 0.25 -" << 1;
        QTest::newRow("three taps activate once") << "doubleTapCommand"
                                                  << "0 cmd; 0.05 -; 0.1 cmd; 0.15 -; 0.2 cmd; 0.25 -" << 1;
        QTest::newRow("four taps activate twice")
            << "doubleTapCommand"
            << "0 cmd; 0.05 -; 0.1 cmd; 0.15 -; 0.2 cmd; 0.25 -; 0.3 cmd; 0.35 -" << 2;
        QTest::newRow("caps lock on") << "doubleTapCommand"
                                      << "0 cmd+caps; 0.05 caps; 0.1 cmd+caps; 0.15 caps" << 1;
        QTest::newRow("a release without a press") << "doubleTapCommand"
                                                   << "0 -; 0.05 cmd; 0.1 -" << 0;
        QTest::newRow("option taps in option mode") << "doubleTapOption"
                                                    << "0 opt; 0.05 -; 0.1 opt; 0.15 -" << 1;
        QTest::newRow("command taps in option mode") << "doubleTapOption"
                                                     << "0 cmd; 0.05 -; 0.1 cmd; 0.15 -" << 0;
        QTest::newRow("command held cancels option")
            << "doubleTapOption"
            << "0 cmd; 0.01 cmd+opt; 0.05 cmd; 0.1 cmd+opt; 0.15 cmd" << 0;
        QTest::newRow("control counts as another") << "doubleTapCommand"
                                                   << "0 cmd; 0.05 -; 0.1 cmd+ctrl; 0.15 -" << 0;
        QTest::newRow("custom mode ignores taps") << "customShortcut"
                                                  << "0 cmd; 0.05 -; 0.1 cmd; 0.15 -" << 0;
    }
    void doubleTap() {
        QFETCH(QString, mode);
        QFETCH(QString, script);
        QFETCH(int, activations);
        Harness h;
        h.preferences.writeObject(PreferenceKeys::hotkeyMode, mode);
        QVERIFY(h.make().startMonitoring());
        play(h, script);
        QCOMPARE(h.activationsAfterEvents(), activations);
    }

    void customShortcut_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("activations");
        // The stored shortcut: Command-Shift-K, with the Caps Lock bit stored too.
        QTest::newRow("exact") << "0 key:40 cmd+shift" << 1;
        QTest::newRow("caps lock on") << "0 key:40 cmd+shift+caps" << 1;
        QTest::newRow("missing shift") << "0 key:40 cmd" << 0;
        QTest::newRow("extra option") << "0 key:40 cmd+opt+shift" << 0;
        QTest::newRow("another key") << "0 key:8 cmd+shift" << 0;
        QTest::newRow("each auto-repeat fires")
            << "0 key:40 cmd+shift; 0.5 key:40 cmd+shift; 0.53 key:40 cmd+shift" << 3;
        QTest::newRow("flags changes do nothing") << "0 cmd; 0.05 -; 0.1 cmd; 0.15 -" << 0;
    }
    void customShortcut() {
        QFETCH(QString, script);
        QFETCH(int, activations);
        Harness h;
        h.preferences.writeObject(PreferenceKeys::hotkeyMode, QStringLiteral("customShortcut"));
        CustomShortcut{keyK, cmd | shift | caps}.save(h.preferences);
        QVERIFY(h.make().startMonitoring());
        play(h, script);
        QCOMPARE(h.activationsAfterEvents(), activations);
    }

    void heldActivation_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("activations");
        // The stored shortcut is Command-Shift-K in both modes.
        QTest::newRow("shortcut while held") << "customShortcut"
                                             << "0 hold; 0.1 key:40 cmd+shift; 0.2 release" << 0;
        QTest::newRow("shortcut after release") << "customShortcut"
                                                << "0 hold; 0.1 release; 0.2 key:40 cmd+shift" << 1;
        QTest::newRow("double tap while held") << "doubleTapCommand"
                                               << "0 hold; 0 cmd; 0.05 -; 0.1 cmd; 0.15 -" << 0;
        QTest::newRow("a first tap before the hold is forgotten")
            << "doubleTapCommand"
            << "0 cmd; 0.05 -; 0.06 hold; 0.07 release; 0.1 cmd; 0.15 -" << 0;
        QTest::newRow("a press held across the release does not count")
            << "doubleTapCommand"
            << "0 cmd; 0.05 -; 0.1 hold; 0.1 cmd; 0.12 release; 0.15 -" << 0;
        QTest::newRow("an activation on its way is dropped")
            << "doubleTapCommand"
            << "0 cmd; 0.05 -; 0.1 cmd; 0.15 -; 0.16 hold" << 0;
        QTest::newRow("holds nest") << "customShortcut"
                                    << "0 hold; 0 hold; 0.1 release; 0.2 key:40 cmd+shift; 0.3 release; "
                                       "0.4 key:40 cmd+shift"
                                    << 1;
        QTest::newRow("a release without a hold leaves the next hold whole")
            << "customShortcut"
            << "0 release; 0 hold; 0.1 key:40 cmd+shift" << 0;
    }
    void heldActivation() {
        QFETCH(QString, mode);
        QFETCH(QString, script);
        QFETCH(int, activations);
        Harness h;
        h.preferences.writeObject(PreferenceKeys::hotkeyMode, mode);
        CustomShortcut{keyK, cmd | shift}.save(h.preferences);
        QVERIFY(h.make().startMonitoring());
        play(h, script);
        QCOMPARE(h.activationsAfterEvents(), activations);
    }

    void storedSettings_data() {
        QTest::addColumn<QVariant>("mode");
        QTest::addColumn<QVariant>("keyCode");
        QTest::addColumn<QVariant>("modifiers");
        QTest::addColumn<int>("expectedMode");
        QTest::addColumn<bool>("hasShortcut");
        const QVariant absent;
        QTest::newRow("fresh store") << absent << absent << absent << int(HotkeyMode::doubleTapCommand)
                                     << false;
        QTest::newRow("unknown mode")
            << QVariant("doubleTapOption ") << absent << absent << int(HotkeyMode::doubleTapCommand) << false;
        QTest::newRow("option") << QVariant("doubleTapOption") << absent << absent
                                << int(HotkeyMode::doubleTapOption) << false;
        QTest::newRow("key 0 is a key")
            << QVariant("customShortcut") << QVariant(qint64(0)) << QVariant(qint64(0x100000))
            << int(HotkeyMode::customShortcut) << true;
        QTest::newRow("modifiers 0") << QVariant("customShortcut") << QVariant(qint64(0))
                                     << QVariant(qint64(0)) << int(HotkeyMode::customShortcut) << false;
        QTest::newRow("modifiers absent") << QVariant("customShortcut") << QVariant(qint64(12)) << absent
                                          << int(HotkeyMode::customShortcut) << false;
        QTest::newRow("key code too large")
            << QVariant("customShortcut") << QVariant(qint64(65536)) << QVariant(qint64(0x100000))
            << int(HotkeyMode::customShortcut) << false;
        QTest::newRow("negative key code")
            << QVariant("customShortcut") << QVariant(qint64(-1)) << QVariant(qint64(0x100000))
            << int(HotkeyMode::customShortcut) << false;
        QTest::newRow("key code as text")
            << QVariant("customShortcut") << QVariant("12") << QVariant(qint64(0x100000))
            << int(HotkeyMode::customShortcut) << true;  // present; reads as key 0
    }
    void storedSettings() {
        QFETCH(QVariant, mode);
        QFETCH(QVariant, keyCode);
        QFETCH(QVariant, modifiers);
        QFETCH(int, expectedMode);
        QFETCH(bool, hasShortcut);
        Harness h;
        if (mode.isValid())
            h.store.setValue("hotkeyMode", mode);
        if (keyCode.isValid())
            h.store.setValue("customHotkeyKeyCode", keyCode);
        if (modifiers.isValid())
            h.store.setValue("customHotkeyModifiers", modifiers);
        HotkeyService& service = h.make();
        QCOMPARE(int(service.mode()), expectedMode);
        QCOMPARE(service.customShortcut().has_value(), hasShortcut);
    }

    void customModeWithoutShortcutWatchesButNeverFires() {
        Harness h;
        h.preferences.writeObject(PreferenceKeys::hotkeyMode, QStringLiteral("customShortcut"));
        QVERIFY(h.make().startMonitoring());
        QVERIFY(h.service->isActive());
        play(h, "0 key:40 cmd+shift; 0.1 key:8 cmd");
        QCOMPARE(h.activationsAfterEvents(), 0);
        // A new shortcut applies from the next key-down, without a restart.
        h.service->setCustomShortcut(CustomShortcut{keyC, cmd});
        h.keyboard.keyDown(keyC, cmd);
        QCOMPARE(h.activationsAfterEvents(), 1);
    }

    void permissionPoll() {
        Harness h;
        h.accessibility.trusted = false;
        HotkeyService& service = h.make();
        QSignalSpy active(&service, &HotkeyService::isActiveChanged);
        QVERIFY(!service.startMonitoring());
        QVERIFY(!service.isActive());
        QVERIFY(service.isPermissionPollRunning());
        QVERIFY(!h.keyboard.isWatching());
        QCOMPARE(active.size(), 0);  // was false already: no change to publish

        h.clock.advanceSeconds(2);  // still no permission
        QVERIFY(!service.isActive());
        h.accessibility.trusted = true;
        h.clock.advanceSeconds(2);  // granted: the next tick starts the watch
        QVERIFY(service.isActive());
        QCOMPARE(active.size(), 1);
        QVERIFY(h.keyboard.isWatching());
        QVERIFY(!service.isPermissionPollRunning());  // double-tap mode: nothing more to poll
        const int starts = h.keyboard.starts;
        h.clock.advanceSeconds(10);
        QCOMPARE(h.keyboard.starts, starts);
    }

    void customModeKeepsPollingSecureInput() {
        Harness h;
        HotkeyService& service = h.make();
        QSignalSpy secure(&service, &HotkeyService::isSecureInputActiveChanged);
        QVERIFY(service.setMode(HotkeyMode::customShortcut));
        QVERIFY(service.isPermissionPollRunning());
        h.keyboard.secureInput = true;
        h.clock.advanceSeconds(2);
        QVERIFY(service.isSecureInputActive());
        QCOMPARE(secure.size(), 1);
        QVERIFY(service.setMode(HotkeyMode::doubleTapOption));
        QVERIFY(!service.isPermissionPollRunning());
    }

    // A source of X11's kind: it has no secure input to report and watches without the permission. The
    // watch runs with the accessibility bus off, and in no mode is a timer armed or secure input shown.
    void aSourceWithoutSecureInputNeitherPollsNorWaits_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("custom shortcut") << "customShortcut";
        QTest::newRow("double tap") << "doubleTapCommand";
    }
    void aSourceWithoutSecureInputNeitherPollsNorWaits() {
        QFETCH(QString, mode);
        Harness h;
        h.keyboard.can = {false, false};
        h.keyboard.secureInput = true;  // what the source would say if it were asked
        h.accessibility.trusted = false;
        h.preferences.writeObject(PreferenceKeys::hotkeyMode, mode);
        CustomShortcut{keyK, cmd | shift}.save(h.preferences);
        HotkeyService& service = h.make();
        QSignalSpy secure(&service, &HotkeyService::isSecureInputActiveChanged);
        QVERIFY(service.startMonitoring());
        QVERIFY(service.isActive());
        QVERIFY(!service.isPermissionPollRunning());
        QCOMPARE(h.clock.pendingCount(), 0);
        service.setSecureInputActive(true);  // as a menu's refresh would
        QVERIFY(!service.isSecureInputActive());
        QCOMPARE(secure.size(), 0);
        play(h, mode == "customShortcut" ? "0 key:40 cmd+shift" : "0 cmd; 0.05 -; 0.1 cmd; 0.15 -");
        QCOMPARE(h.activationsAfterEvents(), 1);
    }

    // Such a source that refuses to start is still tried again on each tick, and only then.
    void aSourceWithoutSecureInputIsRetriedUntilItStarts() {
        Harness h;
        h.keyboard.can = {false, false};
        h.keyboard.refuse = true;
        h.preferences.writeObject(PreferenceKeys::hotkeyMode, QStringLiteral("customShortcut"));
        HotkeyService& service = h.make();
        QVERIFY(!service.startMonitoring());
        QVERIFY(service.isPermissionPollRunning());
        h.keyboard.refuse = false;
        h.clock.advanceSeconds(2);
        QVERIFY(service.isActive());
        QVERIFY(!service.isPermissionPollRunning());
        const int starts = h.keyboard.starts;
        h.clock.advanceSeconds(10);
        QCOMPARE(h.keyboard.starts, starts);
    }

    void refusedSourceIsRetriedEveryTick() {
        Harness h;
        h.keyboard.refuse = true;
        HotkeyService& service = h.make();
        QVERIFY(!service.startMonitoring());
        QVERIFY(!service.isActive());
        QVERIFY(service.isPermissionPollRunning());
        h.clock.advanceSeconds(4);
        QCOMPARE(h.keyboard.starts, 3);
        h.keyboard.refuse = false;
        h.clock.advanceSeconds(2);
        QVERIFY(service.isActive());
    }

    void setModeResetsAHalfTap() {
        Harness h;
        HotkeyService& service = h.make();
        QVERIFY(service.startMonitoring());
        play(h, "0 cmd; 0.05 -");
        QVERIFY(service.setMode(HotkeyMode::doubleTapCommand));
        play(h, "0.1 cmd; 0.15 -");
        QCOMPARE(h.activationsAfterEvents(), 0);
    }

    void activationRunsLaterOnTheMainQueueAndNotAfterTheServiceIsGone() {
        Harness h;
        QVERIFY(h.make().startMonitoring());
        play(h, "0 cmd; 0.05 -; 0.1 cmd; 0.15 -");
        QCOMPARE(h.activations, 0);  // not inside the event callback
        h.service.reset();
        QCoreApplication::processEvents();
        QCOMPARE(h.activations, 0);
    }
};

QTEST_GUILESS_MAIN(HotkeyServiceTest)
#include "tst_hotkeyservice.moc"

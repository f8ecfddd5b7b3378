// The shortcut recorder end to end in the headless session: the settings window opened by a second start
// (the session has no tray), its recorder found and clicked through the accessibility bus, a shortcut typed
// with xdotool, stored, and then opening the panel over a real GTK application, while nothing typed during a
// recording opens it.
#include "hotkey/CustomShortcut.h"
#include "hotkey/HotkeyMode.h"
#include "platform/ModifierBits.h"
#include "platform/linux/xdg/JsonPreferenceStore.h"
#include "settings/PreferenceKeys.h"
#include "settings/Preferences.h"
#include "support/AccessibleProgram.h"
#include "support/LaunchedApplication.h"
#include "support/ObservedResident.h"
#include "support/ShellOutput.h"

#include <QRegularExpression>
#include <QTest>

using namespace cv;
using namespace cv::testing;

namespace {

// What each run starts with stored: Ctrl+Alt+J (macOS key code 38), and what the test records: Ctrl+Shift+K.
const CustomShortcut oldShortcut{38, ModifierFlag::command | ModifierFlag::option};
const CustomShortcut newShortcut{40, ModifierFlag::command | ModifierFlag::shift};
const QString oldShortcutText = QStringLiteral("Ctrl+Alt+J");
const QString newShortcutText = QStringLiteral("Ctrl+Shift+K");
const QString recordingText = QStringLiteral("Press shortcut…");

bool xdotool(const QString& arguments) {
    return LaunchedApplication::xdotool(arguments);
}

std::optional<CustomShortcut> storedShortcut() {
    JsonPreferenceStore store;
    return CustomShortcut::load(Preferences(store));
}

}  // namespace

class RecorderIntegrationTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LaunchedApplication> galculator_;
    std::unique_ptr<LaunchedApplication> fixture_;
    std::unique_ptr<ObservedResident> resident_;
    std::unique_ptr<AccessibleProgram> residentOnTheBus_;
    QString settingsWindow_;

    static bool activate(const QString& window, pid_t owner) {
        return xdotool(QStringLiteral("windowactivate --sync %1").arg(window)) &&
               LaunchedApplication::waitFor([&] { return activeWindowPid() == QString::number(owner); });
    }
    static bool bringToTheFront(LaunchedApplication& application) {
        return activate(visibleWindowsOf(application.pid()).value(0), application.pid());
    }

    // A window of the resident on screen other than the settings window: the panel.
    bool panelShown() {
        QStringList windows = visibleWindowsOf(resident_->pid());
        windows.removeAll(settingsWindow_);
        return !windows.isEmpty();
    }

    // The recorder's button, found by the label it shows; its label read back as the bus gives it.
    std::optional<atspi::ObjectRef> recorderShowing(const QString& label) {
        return residentOnTheBus_->find(AccessibleProgram::pushButtonRole, label);
    }
    bool recorderShows(const atspi::ObjectRef& recorder, const QString& label) {
        return LaunchedApplication::waitFor([&] { return residentOnTheBus_->name(recorder) == label; });
    }

    // Clicks the recorder in the middle of where the bus says it is, with the settings window in front, and
    // waits until it shows `label`. (The server takes the pointer's move before the click; `mousemove
    // --sync` would wait for ever when the pointer is there already.)
    bool clickRecorder(const atspi::ObjectRef& recorder, const QString& label) {
        if (!activate(settingsWindow_, resident_->pid())) {
            return false;
        }
        const std::optional<QRect> where = residentOnTheBus_->extents(recorder);
        return where && !where->isEmpty() &&
               xdotool(QStringLiteral("mousemove %1 %2 click 1")
                           .arg(where->center().x())
                           .arg(where->center().y())) &&
               recorderShows(recorder, label);
    }

    // A click starts recording and a second one stops it, keeping `shortcut`. The clicks reach the window
    // after every key typed before them, so once the label is back, the hold of any earlier recording (which
    // lasts until its key is up) has ended too.
    bool recordNothing(const atspi::ObjectRef& recorder, const QString& shortcut) {
        return clickRecorder(recorder, recordingText) && clickRecorder(recorder, shortcut);
    }

    // Types `mark`, the shortcut that opens the panel, with galculator in front, and closes the panel again;
    // the activations logged since line `since` before the mark's, or -1 when the mark opened no panel over
    // galculator. What comes before is typed with another application in front, so the mark's panel is
    // known by the application it names; and the key watch takes keys in the order typed, so once the mark's
    // panel shows, whatever was typed before has been dealt with.
    qsizetype activationsBeforeMark(qsizetype since, const QString& mark) {
        if (!bringToTheFront(*galculator_) || !xdotool(QStringLiteral("key ") + mark) ||
            !resident_->panelOpenedFor(galculator_->pid(), since) ||
            !LaunchedApplication::waitFor([&] { return panelShown(); }) ||
            !xdotool(QStringLiteral("key Escape")) ||
            !LaunchedApplication::waitFor([&] { return !panelShown(); })) {
            return -1;
        }
        return resident_->activationsSince(since) - 1;
    }

private Q_SLOTS:
    void initTestCase() {
        {
            // Not the first launch (no onboarding window), the custom shortcut chosen, an old one stored.
            JsonPreferenceStore store;
            Preferences preferences(store);
            preferences.writeBool(PreferenceKeys::hasLaunchedBefore, true);
            preferences.writeObject(PreferenceKeys::hotkeyMode, rawValue(HotkeyMode::customShortcut));
            oldShortcut.save(preferences);
        }
        galculator_ = std::make_unique<LaunchedApplication>(QStringLiteral("galculator"));
        QVERIFY(
            LaunchedApplication::waitFor([&] { return !visibleWindowsOf(galculator_->pid()).isEmpty(); }));
        fixture_ = std::make_unique<LaunchedApplication>(QStringLiteral(CINDERVAULT_FIXTURE_PATH));
        QVERIFY(fixture_->waitUntilReady());
        QVERIFY(bringToTheFront(*galculator_));

        resident_ = std::make_unique<ObservedResident>();
        QVERIFY(resident_->waitToSay(QStringLiteral("cindervault.app: ready")));
        residentOnTheBus_ = std::make_unique<AccessibleProgram>(resident_->pid());
        // The session has no tray: a second start opens the settings window.
        QVERIFY(LaunchedApplication::runToEnd(QStringLiteral(CINDERVAULT_CLI_PATH), {}));
        QVERIFY(LaunchedApplication::waitFor([&] {
            settingsWindow_ =
                shellOutput(QStringLiteral("xdotool search --onlyvisible --name 'Cindervault Settings'"));
            return !settingsWindow_.isEmpty() && !settingsWindow_.contains(QLatin1Char('\n'));
        }));
        QVERIFY(visibleWindowsOf(resident_->pid()).contains(settingsWindow_));
    }
    void cleanupTestCase() {
        residentOnTheBus_.reset();
        resident_.reset();
        fixture_.reset();
        galculator_.reset();
    }

    // The shortcut shown is the stored one; typed while recording it is taken as the shortcut again (nothing
    // changes) and opens no panel.
    void nothingFiresWhileRecording() {
        std::optional<atspi::ObjectRef> recorder;
        QVERIFY(LaunchedApplication::waitFor(
            [&] { return (recorder = recorderShowing(oldShortcutText)).has_value(); }));
        // The fixture is the application a panel opened from the settings window would be for.
        QVERIFY(bringToTheFront(*fixture_));
        const qsizetype since = resident_->lineCount();
        QVERIFY(clickRecorder(*recorder, recordingText));
        QVERIFY(xdotool(QStringLiteral("key ctrl+alt+j")));
        QVERIFY(recorderShows(*recorder, oldShortcutText));
        QVERIFY(recordNothing(*recorder, oldShortcutText));
        QCOMPARE(storedShortcut(), oldShortcut);
        // Not recording, the old shortcut still fires.
        QCOMPARE(activationsBeforeMark(since, QStringLiteral("ctrl+alt+j")), 0);
    }

    void aRecordedShortcutIsStoredAndOpensThePanel() {
        const std::optional<atspi::ObjectRef> recorder = recorderShowing(oldShortcutText);
        QVERIFY(recorder);
        QVERIFY(clickRecorder(*recorder, recordingText));
        QVERIFY(xdotool(QStringLiteral("key ctrl+shift+k")));
        QVERIFY(recorderShows(*recorder, newShortcutText));
        QVERIFY(LaunchedApplication::waitFor([] { return storedShortcut() == newShortcut; }));
        {
            JsonPreferenceStore store;
            const Preferences preferences(store);
            QCOMPARE(preferences.readInteger(PreferenceKeys::customHotkeyKeyCode), 40);
            QCOMPARE(preferences.readInteger(PreferenceKeys::customHotkeyModifiers), 0x120000);
            QCOMPARE(preferences.readString(PreferenceKeys::hotkeyMode),
                     rawValue(HotkeyMode::customShortcut));
        }
        QVERIFY(recordNothing(*recorder, newShortcutText));

        // The new shortcut opens the panel over a GTK application; the old one and a double tap of Ctrl,
        // typed before it with another application in front, open nothing.
        QVERIFY(bringToTheFront(*fixture_));
        const qsizetype since = resident_->lineCount();
        QVERIFY(xdotool(QStringLiteral("key ctrl+alt+j")));
        QVERIFY(xdotool(QStringLiteral("key --delay 100 Control_L Control_L")));
        QCOMPARE(activationsBeforeMark(since, QStringLiteral("ctrl+shift+k")), 0);
        QVERIFY(resident_->isRunning());
    }
};

QTEST_GUILESS_MAIN(RecorderIntegrationTest)
#include "integration_recorder.moc"

#include "app/ShortcutRecorder.h"
#include "platform/ModifierBits.h"
#include "support/FakeKeyboardLayout.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace cv;
using namespace cv::testing;

Q_DECLARE_METATYPE(cv::CustomShortcut)

namespace {

constexpr quint64 cmd = ModifierFlag::command;
constexpr quint64 opt = ModifierFlag::option;
constexpr quint64 ctrl = ModifierFlag::control;
constexpr quint64 shift = ModifierFlag::shift;

// Native scan codes of the fake layout (X keycodes), and their canonical keys.
constexpr quint32 scanK = 45, scanA = 38, scanF5 = 71, scanEscape = 9, scanTab = 23, scanCtrl = 37,
                  scanSection = 94;
constexpr quint16 keyK = 40, keyA = 0, keyF5 = 96, keyEscape = 53, keyTab = 48, keySection = 10;

const QString pressShortcut = QStringLiteral("Press shortcut…");
const QString clickToRecord = QStringLiteral("Click to record");

struct Press {
    quint32 scanCode;
    Qt::KeyboardModifiers modifiers;
};

// A window with the recorder and a field to move the focus to; activations held are counted.
struct Harness {
    FakeKeyboardLayout layout;
    int holds = 0;
    int releases = 0;
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    ShortcutRecorder* recorder = new ShortcutRecorder(
        layout, [this](bool hold) { ++(hold ? holds : releases); }, &window);

    Harness() {
        layout.keys = {{scanK, keyK},           {scanA, keyA},     {scanF5, keyF5},
                       {scanEscape, keyEscape}, {scanTab, keyTab}, {scanSection, keySection}};
        layout.texts = {{keyK, QStringLiteral("k")}, {keyA, QStringLiteral("a")}};
        auto* column = new QVBoxLayout(&window);
        column->addWidget(recorder);
        column->addWidget(field);
    }
    bool show() {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }
    int held() const { return holds - releases; }
    void press(Press key, bool autoRepeat = false) { send(QEvent::KeyPress, key, autoRepeat); }
    void release(Press key, bool autoRepeat = false) { send(QEvent::KeyRelease, key, autoRepeat); }
    void send(QEvent::Type type, Press key, bool autoRepeat) {
        QKeyEvent event(type, Qt::Key_unknown, key.modifiers, key.scanCode, 0, 0, QString(), autoRepeat);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    }
};

}  // namespace

class ShortcutRecorderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<CustomShortcut>(); }

    void labelOfAShortcut_data() {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<quint64>("modifiers");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << -1 << quint64(0) << clickToRecord;
        QTest::newRow("a letter, from the layout") << int(keyK) << (cmd | shift) << "Ctrl+Shift+K";
        QTest::newRow("a named key") << int(keyF5) << (opt | shift) << "Alt+Shift+F5";
        QTest::newRow("every modifier")
            << int(keyA) << (ctrl | opt | shift | cmd) << "Ctrl+Alt+Shift+Super+A";
        QTest::newRow("a key that types nothing") << int(keySection) << ctrl << "Super+?";
    }
    void labelOfAShortcut() {
        QFETCH(int, keyCode);
        QFETCH(quint64, modifiers);
        QFETCH(QString, label);
        Harness h;
        if (keyCode >= 0) {
            h.recorder->setShortcut(CustomShortcut{quint16(keyCode), modifiers});
        }
        QCOMPARE(h.recorder->text(), label);
        QVERIFY(h.recorder->minimumWidth() >= 120);
    }

    void recording_data() {
        QTest::addColumn<QList<Press>>("presses");
        QTest::addColumn<int>("keyCode");  // -1: nothing recorded
        QTest::addColumn<quint64>("modifiers");
        QTest::newRow("a letter alone") << QList<Press>{{scanK, Qt::NoModifier}} << -1 << quint64(0);
        QTest::newRow("Escape alone does not cancel")
            << QList<Press>{{scanEscape, Qt::NoModifier}} << -1 << quint64(0);
        QTest::newRow("Tab alone keeps the focus")
            << QList<Press>{{scanTab, Qt::NoModifier}} << -1 << quint64(0);
        QTest::newRow("Ctrl going down") << QList<Press>{{scanCtrl, Qt::ControlModifier}} << -1 << quint64(0);
        QTest::newRow("Shift is enough") << QList<Press>{{scanA, Qt::ShiftModifier}} << int(keyA) << shift;
        QTest::newRow("Ctrl+Shift+K")
            << QList<Press>{{scanK, Qt::ControlModifier | Qt::ShiftModifier}} << int(keyK) << (cmd | shift);
        QTest::newRow("Super+Alt+F5")
            << QList<Press>{{scanF5, Qt::MetaModifier | Qt::AltModifier}} << int(keyF5) << (ctrl | opt);
        QTest::newRow("Ctrl+Escape") << QList<Press>{{scanEscape, Qt::ControlModifier}} << int(keyEscape)
                                     << cmd;
        QTest::newRow("the keypad flag is dropped")
            << QList<Press>{{scanK, Qt::ControlModifier | Qt::KeypadModifier}} << int(keyK) << cmd;
        QTest::newRow("after ignored keys") << QList<Press>{{scanK, Qt::NoModifier},
                                                            {scanCtrl, Qt::ControlModifier},
                                                            {scanK, Qt::ControlModifier}}
                                            << int(keyK) << cmd;
    }
    void recording() {
        QFETCH(QList<Press>, presses);
        QFETCH(int, keyCode);
        QFETCH(quint64, modifiers);
        Harness h;
        QVERIFY(h.show());
        QSignalSpy recorded(h.recorder, &ShortcutRecorder::shortcutRecorded);
        QTest::mouseClick(h.recorder, Qt::LeftButton);
        QVERIFY(h.recorder->isRecording());
        QCOMPARE(h.recorder->text(), pressShortcut);
        QCOMPARE(h.layout.refreshes, 1);
        for (const Press& key : presses) {
            h.press(key);
        }
        if (keyCode < 0) {
            QVERIFY(recorded.isEmpty());
            QVERIFY(h.recorder->isRecording());
            QVERIFY(h.recorder->hasFocus());
            QCOMPARE(h.recorder->text(), pressShortcut);
            return;
        }
        QCOMPARE(recorded.size(), 1);
        const CustomShortcut expected{quint16(keyCode), modifiers};
        QCOMPARE(recorded.at(0).at(0).value<CustomShortcut>(), expected);
        QVERIFY(!h.recorder->isRecording());
        QCOMPARE(h.recorder->shortcut(), std::optional<CustomShortcut>(expected));
        QVERIFY(h.recorder->text() != pressShortcut);
    }

    void recordedShortcutIsShownAfterwards() {
        Harness h;
        QVERIFY(h.show());
        QTest::mouseClick(h.recorder, Qt::LeftButton);
        h.press({scanK, Qt::ControlModifier | Qt::ShiftModifier});
        QCOMPARE(h.recorder->text(), QStringLiteral("Ctrl+Shift+K"));
        // Later keys pass through the button as through any other.
        h.press({scanA, Qt::ControlModifier});
        QCOMPARE(h.recorder->text(), QStringLiteral("Ctrl+Shift+K"));
    }

    void aSecondClickStopsAndKeepsTheShortcut() {
        Harness h;
        QVERIFY(h.show());
        h.recorder->setShortcut(CustomShortcut{keyF5, opt});
        QSignalSpy recorded(h.recorder, &ShortcutRecorder::shortcutRecorded);
        QTest::mouseClick(h.recorder, Qt::LeftButton);
        QCOMPARE(h.recorder->text(), pressShortcut);
        QTest::mouseClick(h.recorder, Qt::LeftButton);
        QVERIFY(!h.recorder->isRecording());
        QCOMPARE(h.recorder->text(), QStringLiteral("Alt+F5"));
        QVERIFY(recorded.isEmpty());
        QCOMPARE(h.held(), 0);
    }

    // Activations are held from the click until the recorded key is up: its auto-repeats would fire the
    // old shortcut.
    void activationsAreHeldUntilTheRecordedKeyIsUp() {
        Harness h;
        QVERIFY(h.show());
        QCOMPARE(h.held(), 0);
        QTest::mouseClick(h.recorder, Qt::LeftButton);
        QCOMPARE(h.held(), 1);
        const Press ctrlK{scanK, Qt::ControlModifier};
        h.press(ctrlK);
        QVERIFY(!h.recorder->isRecording());
        QCOMPARE(h.held(), 1);
        h.release(ctrlK, true);
        h.press(ctrlK, true);
        QCOMPARE(h.held(), 1);
        h.release({scanCtrl, Qt::ControlModifier});  // another key
        QCOMPARE(h.held(), 1);
        h.release(ctrlK);
        QCOMPARE(h.held(), 0);
        QCOMPARE(h.holds, 1);
    }

    void losingTheFocusOrHidingStopsRecording_data() {
        QTest::addColumn<bool>("hide");
        QTest::addColumn<bool>("recordFirst");
        QTest::newRow("focus moved while recording") << false << false;
        QTest::newRow("focus moved before the key is up") << false << true;
        QTest::newRow("hidden while recording") << true << false;
    }
    void losingTheFocusOrHidingStopsRecording() {
        QFETCH(bool, hide);
        QFETCH(bool, recordFirst);
        Harness h;
        QVERIFY(h.show());
        QTest::mouseClick(h.recorder, Qt::LeftButton);
        if (recordFirst) {
            h.press({scanK, Qt::ControlModifier});
        }
        if (hide) {
            h.window.hide();
        } else {
            h.field->setFocus();
        }
        QVERIFY(!h.recorder->isRecording());
        QCOMPARE(h.held(), 0);
        QCOMPARE(h.recorder->text(), recordFirst ? QStringLiteral("Ctrl+K") : clickToRecord);
    }

    void aRecorderGoneWhileRecordingReleasesItsHold() {
        Harness h;
        QVERIFY(h.show());
        QTest::mouseClick(h.recorder, Qt::LeftButton);
        delete h.recorder;
        QCOMPARE(h.held(), 0);
    }

    // A window shortcut on the same keys does not take the press from the recorder: the shortcut map asks the
    // focus widget first, as for a key from the window system.
    void windowShortcutsDoNotTakeTheKey() {
        Harness h;
        auto* action = new QAction(&h.window);
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
        h.window.addAction(action);
        QSignalSpy triggered(action, &QAction::triggered);
        QSignalSpy recorded(h.recorder, &ShortcutRecorder::shortcutRecorded);
        QVERIFY(h.show());
        QTest::mouseClick(h.recorder, Qt::LeftButton);
        const Press ctrlK{scanK, Qt::ControlModifier};
        QVERIFY(!qt_sendShortcutOverrideEvent(h.recorder, 0, Qt::Key_K, ctrlK.modifiers));
        h.press(ctrlK);
        QCOMPARE(recorded.size(), 1);
        QVERIFY(triggered.isEmpty());
        // Not recording: the window's shortcut works again.
        QVERIFY(qt_sendShortcutOverrideEvent(h.recorder, 0, Qt::Key_K, ctrlK.modifiers));
        QCOMPARE(triggered.size(), 1);
    }
};

QTEST_MAIN(ShortcutRecorderTest)
#include "tst_shortcutrecorder.moc"

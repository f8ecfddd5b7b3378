// The activation gesture end to end: real key events from xdotool through the X server's XInput stream to
// the hotkey service, in the headless session.
#include "hotkey/HotkeyService.h"
#include "menu/ShortcutText.h"
#include "platform/linux/x11/X11KeyEventSource.h"
#include "platform/qt/SystemClock.h"
#include "support/FakeAccessibility.h"
#include "support/LaunchedApplication.h"
#include "support/MemoryPreferenceStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace cv;
using namespace cv::testing;

namespace {

// Types while the event loop runs: the service times taps as their events arrive.
void xdotool(const QStringList& arguments) {
    QVERIFY(LaunchedApplication::runToEnd(QStringLiteral("xdotool"), arguments));
}

// F12 down with no modifier: a key no case types, and one that no gesture reacts to.
constexpr quint16 endMarkKeyCode = 111;

// The session's keyboard, which also tells the test which keys have reached the service: the service's
// handler runs first, so once a key is seen, the service has dealt with it and everything typed before.
class SeenKeyboard : public KeyEventSource {
public:
    bool start(Handler handler) override {
        return keyboard_.start([this, handler = std::move(handler)](const KeyEvent& event) {
            handler(event);
            endMarkSeen_ = endMarkSeen_ || (event.type == KeyEvent::Type::KeyDown &&
                                            event.keyCode == endMarkKeyCode && event.flags == 0);
        });
    }
    void stop() override { keyboard_.stop(); }
    KeyEventSourceCapabilities capabilities() const override { return keyboard_.capabilities(); }
    bool isSecureInputActive() override { return keyboard_.isSecureInputActive(); }

    // Types the end mark and runs the event loop until it has come through; false on timeout.
    bool endMarkArrives() {
        endMarkSeen_ = false;
        xdotool({"key", "F12"});
        return LaunchedApplication::waitFor([this] { return endMarkSeen_; });
    }

private:
    X11KeyEventSource keyboard_;
    bool endMarkSeen_ = false;
};

}  // namespace

class HotkeyIntegrationTest : public QObject {
    Q_OBJECT
private:
    MemoryPreferenceStore store;
    Preferences preferences{store};
    SeenKeyboard keyboard;
    FakeAccessibility accessibility;  // off: XInput 2 watches the keys without the accessibility bus
    SystemClock clock;
    std::unique_ptr<HotkeyService> service;
    int activations = 0;

    // Counts the activations that what was typed causes, once all of it has reached the service; -1 when
    // the keys do not arrive.
    int activationsAfter(const std::function<void()>& typing) {
        activations = 0;
        typing();
        if (!keyboard.endMarkArrives()) {
            return -1;
        }
        // An activation is handed to the event queue: deliver what is queued.
        QCoreApplication::sendPostedEvents();
        return activations;
    }

private Q_SLOTS:
    void init() {
        accessibility.trusted = false;
        service = std::make_unique<HotkeyService>(preferences, keyboard, accessibility, clock);
        service->onActivate = [this] { ++activations; };
        QVERIFY(service->setMode(HotkeyMode::doubleTapCommand));
        QVERIFY(service->isActive());
    }

    void doubleTapOfCtrlFiresOnce() {
        QCOMPARE(activationsAfter([] { xdotool({"key", "--delay", "100", "Control_L", "Control_L"}); }), 1);
    }

    void rightThenLeftCtrlFires() {
        QCOMPARE(activationsAfter([] { xdotool({"key", "--delay", "100", "Control_R", "Control_L"}); }), 1);
    }

    void otherModifiersDoNotFireInCtrlMode() {
        QCOMPARE(activationsAfter([] { xdotool({"key", "--delay", "100", "Super_L", "Super_L"}); }), 0);
        QCOMPARE(activationsAfter([] { xdotool({"key", "--delay", "100", "Alt_L", "Alt_L"}); }), 0);
        QCOMPARE(activationsAfter([] { xdotool({"key", "--delay", "100", "ctrl+c", "Control_L"}); }), 1);
    }

    void altModeTakesAlt() {
        QVERIFY(service->setMode(HotkeyMode::doubleTapOption));
        QCOMPARE(activationsAfter([] { xdotool({"key", "--delay", "100", "Alt_L", "Alt_L"}); }), 1);
        QCOMPARE(activationsAfter([] { xdotool({"key", "--delay", "100", "Control_L", "Control_L"}); }), 0);
    }

    void tapsHalfASecondApartDoNotFire() {
        QCOMPARE(activationsAfter([] {
                     xdotool({"key", "Control_L", "sleep", "0.5", "key", "Control_L"});
                 }),
                 0);
    }

    void customShortcutFiresAndTheWindowStillGetsTheKey() {
        QTemporaryDir scratch;
        const QString marker = scratch.filePath(QStringLiteral("marker"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CINDERVAULT_FIXTURE_MARKER"), marker);
        LaunchedApplication fixture(QStringLiteral(CINDERVAULT_FIXTURE_PATH),
                                    {QStringLiteral("--marker-on-trigger")}, environment);
        QVERIFY(fixture.process().waitForReadyRead(10000));  // "ready"
        QProcess::execute(
            QStringLiteral("sh"),
            {QStringLiteral("-c"),
             QStringLiteral("xdotool windowactivate --sync $(xdotool search --sync --onlyvisible --pid "
                            "%1 | head -n 1)")
                 .arg(fixture.pid())});

        service->setCustomShortcut(CustomShortcut{45, ModifierFlag::command});  // Ctrl+N
        QVERIFY(service->setMode(HotkeyMode::customShortcut));
        QVERIFY(!service->isPermissionPollRunning());  // X11 has no secure input to poll for
        QCOMPARE(activationsAfter([] { xdotool({"key", "ctrl+n"}); }), 1);
        QVERIFY(LaunchedApplication::waitFor([&] { return QFile::exists(marker); }));
        QFile file(marker);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()).trimmed(), QStringLiteral("New"));
        QCOMPARE(activationsAfter([] {
                     xdotool({"key", "ctrl+shift+n"});
                 }),
                 0);  // modifiers must match exactly
    }
};

QTEST_GUILESS_MAIN(HotkeyIntegrationTest)
#include "integration_hotkey.moc"

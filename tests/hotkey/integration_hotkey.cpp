// The activation gesture end to end: real key events from xdotool through the X server's XInput stream to
// the hotkey service, in the headless session.
#include "hotkey/HotkeyService.h"
#include "menu/ShortcutText.h"
#include "platform/linux/X11KeyEventSource.h"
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

void xdotool(const QStringList& arguments) {
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

}  // namespace

class HotkeyIntegrationTest : public QObject {
    Q_OBJECT
private:
    MemoryPreferenceStore store;
    Preferences preferences{store};
    X11KeyEventSource keyboard;
    FakeAccessibility accessibility;  // the keyboard watch needs no accessibility bus
    SystemClock clock;
    std::unique_ptr<HotkeyService> service;
    int activations = 0;

    // Lets the events of what was typed arrive, then counts the activations since the last call.
    int activationsAfter(const std::function<void()>& typing) {
        activations = 0;
        typing();
        QTest::qWait(400);
        return activations;
    }

private Q_SLOTS:
    void init() {
        service = std::make_unique<HotkeyService>(preferences, keyboard, accessibility, clock);
        service->onActivate = [this] { ++activations; };
        QVERIFY(service->setMode(HotkeyMode::doubleTapCommand));
        QVERIFY(service->isActive());
        QTest::qWait(400);  // a gap after the previous test's keys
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
                     xdotool({"key", "Control_L"});
                     QTest::qWait(500);
                     xdotool({"key", "Control_L"});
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

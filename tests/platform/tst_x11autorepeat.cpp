#include "platform/linux/x11/X11AutoRepeat.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

using namespace cv;

namespace {

constexpr xcb_keycode_t letterA = 38;
constexpr xcb_keycode_t letterS = 39;
constexpr xcb_keycode_t control = 37;  // does not repeat

RepeatControls fastControls() {
    RepeatControls controls{true, 60, 10, {}};
    controls.repeatingKeys.set(letterA);
    controls.repeatingKeys.set(letterS);
    return controls;
}

}  // namespace

// Against real time, with a short delay and interval. A timer fires late on a busy machine but never early;
// that nothing repeats is seen against a second repeat, pressed at the same moment, that does.
class X11AutoRepeatTest : public QObject {
    Q_OBJECT
    // Returns once a key pressed now would have repeated three times.
    static bool threeRepeatsLater() {
        int repeats = 0;
        X11AutoRepeat reference([&repeats](xcb_keycode_t) { ++repeats; });
        reference.setControls(fastControls());
        reference.pressed(letterA);
        return QTest::qWaitFor([&repeats] { return repeats >= 3; });
    }

private Q_SLOTS:
    void init() {
        repeats_.clear();
        repeat_ =
            std::make_unique<X11AutoRepeat>([this](xcb_keycode_t keycode) { repeats_.append(keycode); });
        repeat_->setControls(fastControls());
    }

    void repeatsAfterTheDelayUntilReleased() {
        QElapsedTimer held;
        held.start();
        qint64 firstAfter = -1;
        repeat_ = std::make_unique<X11AutoRepeat>([&](xcb_keycode_t keycode) {
            firstAfter = firstAfter < 0 ? held.elapsed() : firstAfter;
            repeats_.append(keycode);
        });
        repeat_->setControls(fastControls());
        repeat_->pressed(letterA);
        QTRY_VERIFY(repeats_.size() >= 3);
        QVERIFY(firstAfter >= fastControls().delayMs);
        repeat_->released(letterA);
        const qsizetype count = repeats_.size();
        QVERIFY(threeRepeatsLater());
        QCOMPARE(repeats_.size(), count);
        QCOMPARE(repeats_.count(letterA), count);
    }

    // As the server does: the last repeating key pressed takes over; another key's release or a key that
    // does not repeat leaves it alone.
    void oneKeyRepeatsAtATime() {
        repeat_->pressed(letterA);
        QTRY_VERIFY(!repeats_.isEmpty());
        repeat_->pressed(letterS);
        repeats_.clear();
        repeat_->released(letterA);
        repeat_->pressed(control);
        QTRY_VERIFY(repeats_.size() >= 3);
        QCOMPARE(repeats_.count(letterS), repeats_.size());
        repeat_->released(letterS);
        const qsizetype count = repeats_.size();
        QVERIFY(threeRepeatsLater());
        QCOMPARE(repeats_.size(), count);
    }

    void nothingRepeatsWhenOffOrNotRepeating() {
        repeat_->pressed(control);
        QVERIFY(threeRepeatsLater());
        QVERIFY(repeats_.isEmpty());

        repeat_->pressed(letterA);
        RepeatControls off = fastControls();
        off.enabled = false;
        repeat_->setControls(off);
        repeat_->pressed(letterS);
        QVERIFY(threeRepeatsLater());
        QVERIFY(repeats_.isEmpty());
    }

private:
    std::unique_ptr<X11AutoRepeat> repeat_;
    QList<xcb_keycode_t> repeats_;
};

QTEST_GUILESS_MAIN(X11AutoRepeatTest)
#include "tst_x11autorepeat.moc"

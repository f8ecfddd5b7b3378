#include "platform/linux/x11/X11AutoRepeat.h"

#include <QCoreApplication>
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

// Against real time, with a short delay and interval; waits are generous, since a timer fires late on a busy
// machine but never early.
class X11AutoRepeatTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        repeats_.clear();
        repeat_ =
            std::make_unique<X11AutoRepeat>([this](xcb_keycode_t keycode) { repeats_.append(keycode); });
        repeat_->setControls(fastControls());
    }

    void repeatsAfterTheDelayUntilReleased() {
        repeat_->pressed(letterA);
        QTest::qWait(30);
        QVERIFY(repeats_.isEmpty());
        QTRY_VERIFY(repeats_.size() >= 3);
        repeat_->released(letterA);
        const qsizetype count = repeats_.size();
        QTest::qWait(100);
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
        QTest::qWait(100);
        QCOMPARE(repeats_.size(), count);
    }

    void nothingRepeatsWhenOffOrNotRepeating() {
        repeat_->pressed(control);
        QTest::qWait(150);
        QVERIFY(repeats_.isEmpty());

        repeat_->pressed(letterA);
        RepeatControls off = fastControls();
        off.enabled = false;
        repeat_->setControls(off);
        repeat_->pressed(letterS);
        QTest::qWait(150);
        QVERIFY(repeats_.isEmpty());
    }

private:
    std::unique_ptr<X11AutoRepeat> repeat_;
    QList<xcb_keycode_t> repeats_;
};

QTEST_GUILESS_MAIN(X11AutoRepeatTest)
#include "tst_x11autorepeat.moc"

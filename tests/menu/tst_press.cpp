#include "menu/MenuItemPress.h"
#include "support/FakeMenuSource.h"
#include "support/SearchFixture.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace cv;
using namespace cv::testing;

class PressTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void enabledStateIsReadAgainAtPressTime_data() {
        QTest::addColumn<QString>("options");  // the item's attributes at press time
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("counted");
        QTest::newRow("enabled") << "" << int(PressOutcome::Pressed) << true << true;
        QTest::newRow("disabled is not pressed")
            << "disabled" << int(PressOutcome::Disabled) << false << false;
        QTest::newRow("no value counts as enabled")
            << "enabled=none" << int(PressOutcome::Pressed) << true << true;
        QTest::newRow("unsupported is a failed read")
            << "enabled=absent" << int(PressOutcome::EnabledReadFailed) << false << false;
        QTest::newRow("enabled of another type")
            << "enabled=no" << int(PressOutcome::Pressed) << true << true;
        QTest::newRow("enabled read fails")
            << "fail=Enabled" << int(PressOutcome::EnabledReadFailed) << false << false;
        QTest::newRow("press fails") << "pressfail" << int(PressOutcome::PressFailed) << true << false;
    }
    void enabledStateIsReadAgainAtPressTime() {
        QFETCH(QString, options);
        QFETCH(int, outcome);
        QFETCH(bool, pressed);
        QFETCH(bool, counted);
        SearchFixture f;
        f.accessibility.addApplication(300, "Tools\n  Run | " + options + "\n");
        AccessibilityService reader(f.accessibility, f.workspace, f.clock, {0, ShortcutStyle::Desktop});
        // Read while enabled; the state at press time is what counts.
        f.accessibility.element(300, {"Tools", "Run"}).attributes.insert(AXAttribute::Enabled, true);
        const QList<MenuItem> items = reader.getMenuItems(RunningApplication{300, "Tools", std::nullopt});
        QCOMPARE(items.size(), 1);
        f.accessibility.reset();
        f.accessibility.addApplication(300, "Tools\n  Run | " + options + "\n");
        MenuItem item = items.first();
        item.axElement = f.accessibility.ref(f.accessibility.element(300, {"Tools", "Run"}));

        QCOMPARE(int(pressMenuItemElement(item, f.accessibility)), outcome);
        QCOMPARE(f.accessibility.presses().size(), pressed ? 1 : 0);
        QCOMPARE(recordPress(item, PressOutcome(outcome), f.usage), counted);
        QCOMPARE(f.usage.count("unknown", "Tools → Run"), counted ? 1 : 0);  // no bundle identifier
    }

    // An item of another source is asked and pressed through its own handle, never the accessibility bus.
    void anItemOfAnotherSourcePressesThroughItsHandle_data() {
        QTest::addColumn<std::optional<bool>>("enabled");
        QTest::addColumn<int>("pressResult");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("presses");
        QTest::newRow("enabled") << std::optional(true) << int(AXError::Success) << int(PressOutcome::Pressed)
                                 << 1;
        QTest::newRow("disabled") << std::optional(false) << int(AXError::Success)
                                  << int(PressOutcome::Disabled) << 0;
        QTest::newRow("state unknown")
            << std::optional<bool>() << int(AXError::Success) << int(PressOutcome::EnabledReadFailed) << 0;
        QTest::newRow("press fails") << std::optional(true) << int(AXError::CannotComplete)
                                     << int(PressOutcome::PressFailed) << 1;
    }
    void anItemOfAnotherSourcePressesThroughItsHandle() {
        QFETCH(std::optional<bool>, enabled);
        QFETCH(int, pressResult);
        QFETCH(int, outcome);
        QFETCH(int, presses);
        SearchFixture f;
        FakeMenuSource model(QStringLiteral("model"));
        model.setMenu(300, QStringLiteral("Tools"), {"Run"});
        AccessibilityService reader(f.accessibility, f.workspace, f.clock, {0, ShortcutStyle::Desktop},
                                    {{&model}, {}});
        const QList<MenuItem> items = reader.getMenuItems(RunningApplication{300, "Tools", std::nullopt});
        QCOMPARE(items.size(), 1);
        FakePressable& handle = model.handle(300, QStringLiteral("Run"));
        handle.enabled = enabled;
        handle.pressResult = AXError(pressResult);
        QCOMPARE(int(pressMenuItemElement(items.first(), f.accessibility)), outcome);
        QCOMPARE(handle.presses.load(), presses);
        QVERIFY(f.accessibility.presses().isEmpty());
    }

    void itemWithoutElementIsNotPressed() {
        SearchFixture f;
        MenuItem item{QUuid::createUuid(), "Run", {"Tools", "Run"}, {}, true, "Tools", {}, {}};
        QVERIFY(!press(item, f.accessibility, f.usage));
        QVERIFY(f.usage.usageData().isEmpty());
    }

    void runnerPressesOnAWorkerAndCountsOnTheMainThread() {
        SearchFixture f;
        const QList<MenuItem> items = f.service.getMenuItems(SearchFixture::editor());
        QSignalSpy finished(&f.runner, &MenuItemRunner::finished);
        f.runner.pressNow(items.first());
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(2).toBool(), true);
        QCOMPARE(f.usage.count("org.example.editor", "File → New"), 1);
    }

    void runnerReportsAndLogsWhatBecameOfThePress_data() {
        QTest::addColumn<QString>("change");  // what happens to the element between reading and pressing
        QTest::addColumn<PressOutcome>("outcome");
        QTest::addColumn<QString>("logged");  // the reason in the warning; empty: nothing is logged
        QTest::newRow("pressed") << "" << PressOutcome::Pressed << "";
        QTest::newRow("disabled") << "disabled" << PressOutcome::Disabled
                                  << "it is disabled, so it was not pressed";
        QTest::newRow("press fails") << "pressfail" << PressOutcome::PressFailed << "the press failed";
        QTest::newRow("enabled unreadable") << "unreadable" << PressOutcome::EnabledReadFailed
                                            << "its enabled state could not be read, so it was not pressed";
        QTest::newRow("element gone")
            << "gone" << PressOutcome::NoElement << "it has no accessibility element, so it was not pressed";
    }
    void runnerReportsAndLogsWhatBecameOfThePress() {
        QFETCH(QString, change);
        QFETCH(PressOutcome, outcome);
        QFETCH(QString, logged);
        SearchFixture f;
        MenuItem item = f.service.getMenuItems(SearchFixture::editor()).first();
        FakeElement& element = f.accessibility.element(SearchFixture::editorPid, item.menuPath);
        if (change == "disabled") {
            element.attributes.insert(AXAttribute::Enabled, false);
        } else if (change == "pressfail") {
            element.pressResult = AXError::Failure;
        } else if (change == "unreadable") {
            element.failingReads.insert(AXAttribute::Enabled, AXError::Failure);
        } else if (change == "gone") {
            item.axElement = nullptr;
        }
        if (logged.isEmpty()) {
            QTest::failOnWarning(QRegularExpression("did not run"));
        } else {
            QTest::ignoreMessage(QtWarningMsg,
                                 qPrintable("menu item \"File → New\" of Editor did not run: " + logged));
        }
        QSignalSpy finished(&f.runner, &MenuItemRunner::finished);
        f.runner.pressNow(item);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(0).value<MenuItem>().pathKey(), QStringLiteral("File → New"));
        QCOMPARE(finished.first().at(1).value<PressOutcome>(), outcome);
        QCOMPARE(finished.first().at(2).toBool(), outcome == PressOutcome::Pressed);
    }
};

QTEST_GUILESS_MAIN(PressTest)
#include "tst_press.moc"

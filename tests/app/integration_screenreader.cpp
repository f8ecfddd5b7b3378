// The resident as a screen reader meets it, through the accessibility bus in the headless session: the
// panel opened over the Qt fixture (its field named after the application, the count told once the
// items are read), typing (the new count told once, when typing pauses), Up and Down (the selected row's
// selection and focus events, the row read with its path and shortcut), a disabled row, the empty state
// and a status text replacing the list; then the settings window's controls and the shortcut recorder.
#include "hotkey/HotkeyMode.h"
#include "platform/linux/xdg/JsonPreferenceStore.h"
#include "settings/PreferenceKeys.h"
#include "settings/Preferences.h"
#include "support/AccessibilityEvents.h"
#include "support/AccessibleProgram.h"
#include "support/LaunchedApplication.h"
#include "support/ObservedResident.h"
#include "support/ShellOutput.h"

#include <QTest>

#include <csignal>

using namespace cv;
using namespace cv::testing;
using Event = AccessibilityEvents::Event;

namespace {

bool isNotification(const Event& event) {
    return event.kind == QStringLiteral("object:state-changed:showing") && event.detail1 == 1 &&
           event.role == AccessibilityEvents::notificationRole;
}

auto notification(const QString& text) {
    return [text](const Event& event) { return isNotification(event) && event.name == text; };
}

auto focusOn(quint32 role) {
    return
        [role](const Event& event) { return event.kind == QStringLiteral("focus:") && event.role == role; };
}

}  // namespace

class ScreenReaderIntegrationTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<AccessibilityEvents> bus_;
    std::unique_ptr<LaunchedApplication> fixture_;
    std::unique_ptr<ObservedResident> resident_;

    bool bringFixtureToFront() { return fixture_->bringToFront(); }
    static bool toggle() {
        return LaunchedApplication::runToEnd(programUnderTest(), {QStringLiteral("toggle")});
    }
    bool panelShown() const { return !visibleWindowsOf(resident_->pid()).isEmpty(); }

    // Opens the panel over the fixture; the position in the event log from before it opened.
    qsizetype openPanel() {
        if (!bringFixtureToFront()) {
            return -1;
        }
        const qsizetype since = bus_->count();
        if (!toggle() || !LaunchedApplication::waitFor([&] { return panelShown(); })) {
            return -1;
        }
        return since;
    }
    bool closePanel() {
        return LaunchedApplication::xdotool(QStringLiteral("key Escape")) &&
               LaunchedApplication::waitFor([&] { return !panelShown(); });
    }
    // Types `text` into the panel's field, replacing what it holds; the position in the log from before.
    qsizetype type(const QString& text) {
        const qsizetype since = bus_->count();
        if (!LaunchedApplication::xdotool(QStringLiteral("key ctrl+a BackSpace")) ||
            !LaunchedApplication::xdotool(QStringLiteral("type -- '%1'").arg(text))) {
            return -1;
        }
        return since;
    }
    // The rows of the panel's list as the bus shows them.
    QList<atspi::ObjectRef> rows(const atspi::ObjectRef& anyObjectOfTheResident) {
        QList<atspi::ObjectRef> pending{bus_->objects().applicationOf(anyObjectOfTheResident)};
        while (!pending.isEmpty()) {
            const atspi::ObjectRef object = pending.takeFirst();
            if (bus_->objects().role(object) == AccessibilityEvents::listRole &&
                bus_->objects().name(object) == QStringLiteral("Menu items")) {
                return bus_->objects().childrenOf(object);
            }
            pending += bus_->objects().childrenOf(object);
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase() {
        {
            JsonPreferenceStore store;
            Preferences preferences(store);
            preferences.writeBool(PreferenceKeys::hasLaunchedBefore, true);
            // The recorder's row shows only for a custom shortcut; none is stored, so none fires.
            preferences.writeObject(PreferenceKeys::hotkeyMode, rawValue(HotkeyMode::customShortcut));
        }
        bus_ = std::make_unique<AccessibilityEvents>();
        fixture_ = std::make_unique<LaunchedApplication>(QStringLiteral(CINDERVAULT_FIXTURE_PATH));
        QVERIFY(fixture_->waitUntilReady());
        QVERIFY(bringFixtureToFront());
        resident_ = std::make_unique<ObservedResident>();
        bus_->follow(resident_->pid());
        QVERIFY(resident_->waitToSay(QStringLiteral("cindervault.app: ready")));
    }
    void cleanupTestCase() {
        resident_.reset();
        fixture_.reset();
        bus_.reset();
    }

    // Opening: the field takes the focus under its name, then the count of what was read is told.
    void openingSaysWhereTheFocusIsAndHowManyItems() {
        const qsizetype since = openPanel();
        QVERIFY(since >= 0);
        const qsizetype field = bus_->waitFor(since, focusOn(AccessibilityEvents::textRole));
        QVERIFY(field >= 0);
        const Event focus = bus_->events()[field];
        QVERIFY2(focus.name.startsWith(QStringLiteral("Search the menus of ")), qPrintable(focus.name));
        QVERIFY(!focus.name.endsWith(QStringLiteral("the application in front")));
        QVERIFY(!bus_->objects().description(focus.source).isEmpty());
        QVERIFY(bus_->objects().description(bus_->objects().applicationOf(focus.source)) !=
                QStringLiteral(CINDERVAULT_CLI_PATH));

        const qsizetype told = bus_->waitFor(since, isNotification);
        QVERIFY(told >= 0);
        const QList<atspi::ObjectRef> listed = rows(focus.source);
        QVERIFY(!listed.isEmpty());
        QCOMPARE(bus_->events()[told].name, QStringLiteral("%1 menu items").arg(listed.size()));
        QCOMPARE(bus_->objects().name(listed[0]), QStringLiteral("New, File, Ctrl+N"));
        QVERIFY((bus_->objects().states(listed[0]) >> AccessibilityEvents::selectedState) & 1);
        QVERIFY(!((bus_->objects().states(listed[1]) >> AccessibilityEvents::selectedState) & 1));
        QVERIFY(closePanel());
    }

    // Typing: one count, once typing has paused; Down and Up move the selection and a screen reader's focus
    // row by row, each row read with its path and shortcut; typing again gives the focus back to the field.
    void typingAndUpDownAreSpoken() {
        QVERIFY(openPanel() >= 0);
        QVERIFY(bus_->waitFor(0, notification(QStringLiteral("17 menu items"))) >= 0);
        const qsizetype typed = type(QStringLiteral("save"));
        QVERIFY(typed >= 0);
        const qsizetype told = bus_->waitFor(typed, isNotification);
        QVERIFY(told >= 0);
        QCOMPARE(bus_->events()[told].name, QStringLiteral("1 menu item"));

        const qsizetype wider = type(QStringLiteral("e"));
        QVERIFY(bus_->waitFor(wider, isNotification) >= 0);
        const QList<atspi::ObjectRef> listed = rows(bus_->events()[told].source);
        QVERIFY(listed.size() >= 3);

        qsizetype since = bus_->count();
        QVERIFY(LaunchedApplication::xdotool(QStringLiteral("key Down")));
        const qsizetype down = bus_->waitFor(since, focusOn(AccessibilityEvents::listItemRole));
        QVERIFY(down >= 0);
        const Event second = bus_->events()[down];
        QCOMPARE(second.name, bus_->objects().name(listed[1]));
        QVERIFY(second.has(AccessibilityEvents::selectedState));
        QVERIFY(second.has(AccessibilityEvents::focusedState));
        // The selection's events came first: the first row deselected, the second selected.
        QStringList selection;
        for (qsizetype i = since; i < down; ++i) {
            const Event& event = bus_->events()[i];
            if (event.kind == QStringLiteral("object:state-changed:selected")) {
                selection << QStringLiteral("%1 %2").arg(event.name).arg(event.detail1);
            }
        }
        QCOMPARE(selection, QStringList({bus_->objects().name(listed[0]) + QStringLiteral(" 0"),
                                         bus_->objects().name(listed[1]) + QStringLiteral(" 1")}));

        since = bus_->count();
        QVERIFY(LaunchedApplication::xdotool(QStringLiteral("key Up")));
        const qsizetype up = bus_->waitFor(since, focusOn(AccessibilityEvents::listItemRole));
        QVERIFY(up >= 0);
        QCOMPARE(bus_->events()[up].name, bus_->objects().name(listed[0]));

        since = bus_->count();
        QVERIFY(LaunchedApplication::xdotool(QStringLiteral("type s")));
        const qsizetype back = bus_->waitFor(since, focusOn(AccessibilityEvents::textRole));
        QVERIFY(back >= 0);
        QVERIFY(bus_->events()[back].name.startsWith(QStringLiteral("Search the menus of ")));
        QVERIFY(closePanel());
    }

    void aDisabledRowSaysSoAndIsNotEnabled() {
        QVERIFY(openPanel() >= 0);
        const qsizetype typed = type(QStringLiteral("disabled item"));
        QVERIFY(bus_->waitFor(typed, notification(QStringLiteral("1 menu item"))) >= 0);
        const qsizetype since = bus_->count();
        QVERIFY(LaunchedApplication::xdotool(
            QStringLiteral("key Down")));  // at the end already: the focus moves to the row
        const qsizetype row = bus_->waitFor(since, focusOn(AccessibilityEvents::listItemRole));
        QVERIFY(row >= 0);
        const Event disabled = bus_->events()[row];
        QCOMPARE(disabled.name, QStringLiteral("Disabled Item, Edit, disabled"));
        QVERIFY(!disabled.has(AccessibilityEvents::enabledState));
        QVERIFY(!disabled.has(AccessibilityEvents::sensitiveState));
        QVERIFY(disabled.has(AccessibilityEvents::selectedState));
        QVERIFY(closePanel());
    }

    void theEmptyStateIsTold() {
        QVERIFY(openPanel() >= 0);
        const qsizetype typed = type(QStringLiteral("qqzzx"));
        QVERIFY(bus_->waitFor(typed, notification(QStringLiteral("No matching menu items"))) >= 0);
        QVERIFY(closePanel());
    }

    // An application that does not answer (a second fixture, never read before, stopped): the reading is
    // told while it lasts, then the status text that replaces the list.
    void aStatusTextReplacingTheListIsTold() {
        LaunchedApplication stopped(QStringLiteral(CINDERVAULT_FIXTURE_PATH));
        QVERIFY(LaunchedApplication::waitFor([&] { return stopped.process().canReadLine(); }));
        QVERIFY(stopped.bringToFront());
        QCOMPARE(::kill(stopped.pid(), SIGSTOP), 0);
        const qsizetype since = bus_->count();
        const bool toggled = toggle() && LaunchedApplication::waitFor([&] { return panelShown(); });
        const qsizetype reading = bus_->waitFor(since, notification(QStringLiteral("Reading menu items…")));
        const qsizetype status = bus_->waitFor(since, [](const Event& event) {
            return isNotification(event) && event.name.contains(QStringLiteral("not answering"));
        });
        QCOMPARE(::kill(stopped.pid(), SIGCONT), 0);
        QVERIFY(toggled);
        QVERIFY(reading >= 0);
        QVERIFY2(status > reading, qPrintable(QString::number(status)));
        QVERIFY(closePanel());
    }

    // The settings window (opened by a second start: the session has no tray): every control is named, and
    // the recorder says when it records and what it recorded.
    void theSettingsWindowsControlsAreNamedAndTheRecorderSpeaks() {
        QVERIFY(LaunchedApplication::runToEnd(QStringLiteral(CINDERVAULT_CLI_PATH), {}));
        QString window;
        QVERIFY(LaunchedApplication::waitFor([&] {
            window =
                shellOutput(QStringLiteral("xdotool search --onlyvisible --name 'Cindervault Settings'"));
            return !window.isEmpty() && !window.contains(QLatin1Char('\n'));
        }));
        AccessibleProgram& objects = bus_->objects();
        AccessibleProgram residentOnTheBus(resident_->pid());
        std::optional<atspi::ObjectRef> frame;
        QVERIFY(LaunchedApplication::waitFor([&] {
            frame =
                residentOnTheBus.find(AccessibilityEvents::frameRole, QStringLiteral("Cindervault Settings"));
            return frame.has_value();
        }));
        QStringList unnamed;
        std::optional<atspi::ObjectRef> recorder;
        QList<atspi::ObjectRef> pending{*frame};
        while (!pending.isEmpty()) {
            const atspi::ObjectRef object = pending.takeFirst();
            const quint32 role = objects.role(object);
            const QString name = objects.name(object);
            if (AccessibilityEvents::controlRoles.contains(role) && name.trimmed().isEmpty()) {
                unnamed << QStringLiteral("role %1 at %2").arg(role).arg(object.path.path());
            }
            if (role == AccessibleProgram::pushButtonRole && name == QStringLiteral("Click to record")) {
                recorder = object;
            }
            pending += objects.childrenOf(object);
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
        QVERIFY(recorder);
        QVERIFY(!objects.description(*recorder).isEmpty());

        QVERIFY(LaunchedApplication::xdotool(QStringLiteral("windowactivate --sync %1").arg(window)));
        const qsizetype pressed = bus_->count();
        QVERIFY(objects.press(*recorder));
        const qsizetype recording =
            bus_->waitFor(pressed, notification(QStringLiteral("Recording: press the new shortcut")));
        QVERIFY(recording >= 0);
        QVERIFY(LaunchedApplication::xdotool(QStringLiteral("key ctrl+shift+k")));
        QVERIFY(bus_->waitFor(recording, notification(QStringLiteral("Recorded Ctrl+Shift+K"))) >= 0);
        QCOMPARE(objects.name(*recorder), QStringLiteral("Ctrl+Shift+K"));
    }
};

QTEST_GUILESS_MAIN(ScreenReaderIntegrationTest)
#include "integration_screenreader.moc"

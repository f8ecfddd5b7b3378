#include "app/AppDelegate.h"
#include "app/OnboardingView.h"
#include "app/OnboardingWindow.h"
#include "app/SettingsHotkeySection.h"
#include "hotkey/DesktopShortcutRoute.h"
#include "hotkey/HotkeyMode.h"
#include "hotkey/HotkeyService.h"
#include "panel/SearchPanel.h"
#include "panel/SearchPanelController.h"
#include "platform/ModifierBits.h"
#include "settings/PreferenceKeys.h"
#include "support/FakeDesktopShortcut.h"
#include "support/FakeStatusItem.h"
#include "support/FakeSystemInfo.h"
#include "support/FakeWindowSystem.h"
#include "support/RecordingCrashReporting.h"
#include "support/RecordingHttpClient.h"
#include "support/ScriptedKeyEventSource.h"
#include "support/SearchFixture.h"
#include "support/UpdateStack.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace cv;
using namespace cv::testing;

namespace {

// The shell over fakes: an editor application (SearchFixture) and this program as pid 1.
struct Shell : SearchFixture {
    FakeWindowSystem windowSystem;
    ScriptedKeyEventSource keyboard;
    FakeSystemInfo system;
    RecordingCrashReporting crash;
    RecordingHttpClient http;
    SettingsNotifications notifications;
    AnalyticsService analytics{
        preferences, clock, http,
        system,      crash, {"A-US-0000000001", QUrl("https://us.aptabase.com/api/v0/event"), {}}};
    HotkeyService hotkey{preferences, keyboard, accessibility, clock};
    FakeStatusItem statusItem;
    std::unique_ptr<AppDelegate> delegate;
    static constexpr pid_t selfPid = 1;

    AppDelegate& launch(UpdateServices* updates = nullptr, PanelActivation* activation = nullptr) {
        delegate = std::make_unique<AppDelegate>(AppDelegate::Services{
            .preferences = preferences,
            .accessibility = accessibility,
            .workspace = workspace,
            .windowSystem = windowSystem,
            .clock = clock,
            .accessibilityService = service,
            .hotkeyService = hotkey,
            .analytics = analytics,
            .usage = usage,
            .runner = runner,
            .notifications = notifications,
            .self = RunningApplication{selfPid, QStringLiteral("Cindervault"), std::nullopt},
            .statusItem = &statusItem,
            .updates = updates,
            .activation = activation});
        delegate->setWindowFactories({[] { return new QWidget; }, [] { return new QWidget; }});
        delegate->applicationDidFinishLaunching();
        return *delegate;
    }
    QStringList sentEvents() const {
        QStringList names;
        for (const auto& request : http.requests) {
            names << QJsonDocument::fromJson(request.body).object().value("eventName").toString();
        }
        return names;
    }
    bool panelVisible() const {
        SearchPanelController* controller = delegate->searchPanelController();
        return controller && controller->panel() && controller->panel()->isVisible();
    }
};

// Forwards downloads, noting the usage events sent by the moment each started.
class DownloadAfterEvents final : public HttpDownload {
public:
    DownloadAfterEvents(Shell& shell, FakeHttpDownload& download) : shell_(shell), download_(download) {}
    std::unique_ptr<DownloadTask> start(const QUrl& url, const QString& folder, const TransferLimits& limits,
                                        Observer observer) override {
        eventsAtStart.append(shell_.sentEvents());
        return download_.start(url, folder, limits, std::move(observer));
    }
    QList<QStringList> eventsAtStart;

private:
    Shell& shell_;
    FakeHttpDownload& download_;
};

// The automatic check runs now and finds `version`; true once its end is stored.
bool automaticCheckFinds(UpdateStack& stack, const QString& version) {
    const qsizetype before = stack.fetch.gets.size();
    stack.check->checkForUpdatesIfDue();
    if (stack.fetch.gets.size() == before) {
        return false;
    }
    stack.answerManifest(version);
    return QTest::qWaitFor([&] {
        return stack.checkFixture.preferences.lastUpdateCheckDate() == stack.checkFixture.clock.now();
    });
}

}  // namespace

class AppDelegateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstLaunchOpensOnboardingOnce() {
        Shell shell;
        QCOMPARE(shell.launch().onboardingWindowsOpened(), 1);
        QVERIFY(shell.preferences.hasLaunchedBefore());
        QCOMPARE(shell.launch().onboardingWindowsOpened(), 0);  // the next launch opens nothing
    }

    void launchWithoutPermissionAlwaysOnboards() {
        Shell shell;
        shell.preferences.writeBool(PreferenceKeys::hasLaunchedBefore, true);
        shell.accessibility.trusted = false;
        AppDelegate& delegate = shell.launch();
        QCOMPARE(delegate.onboardingWindowsOpened(), 1);
        delegate.toggleSearchPanel();  // asking for a search without the permission: another onboarding
        delegate.toggleSearchPanel();
        QCOMPARE(delegate.onboardingWindowsOpened(), 3);
        QVERIFY(!delegate.searchPanelController());
    }

    // XInput 2 watches the keys with the accessibility bus off: the gesture then opens the first-run window,
    // which says what to turn on, and the panel once the bus is on.
    void gestureWithTheBusOffOpensTheFirstRunWindow() {
        Shell shell;
        shell.preferences.writeBool(PreferenceKeys::hasLaunchedBefore, true);
        shell.keyboard.can = {false, false};
        shell.accessibility.trusted = false;
        AppDelegate& delegate = shell.launch();
        QVERIFY(shell.hotkey.isActive());
        QVERIFY(shell.keyboard.isWatching());
        QCOMPARE(delegate.onboardingWindowsOpened(), 1);  // the launch's
        const auto doubleTap = [&shell] {
            for (const quint64 flags :
                 {ModifierFlag::command, quint64(0), ModifierFlag::command, quint64(0)}) {
                shell.keyboard.flagsChanged(flags);
            }
            QCoreApplication::processEvents();  // the activation is handed to the main queue
        };
        doubleTap();
        QCOMPARE(delegate.onboardingWindowsOpened(), 2);
        QVERIFY(!shell.panelVisible());
        shell.accessibility.trusted = true;
        doubleTap();
        QVERIFY(shell.panelVisible());
        QCOMPARE(delegate.onboardingWindowsOpened(), 2);
    }

    void gestureTogglesThePanelForTheLastOtherApplication() {
        Shell shell;
        shell.preferences.writeBool(PreferenceKeys::hasLaunchedBefore, true);
        shell.preferences.writeBool(PreferenceKeys::analyticsEnabled, true);
        shell.workspace.setFrontmost(SearchFixture::editor());
        AppDelegate& delegate = shell.launch();
        QCOMPARE(delegate.lastActiveApp(), SearchFixture::editor());
        // This program's own window in front changes nothing.
        shell.workspace.bringToFront(
            RunningApplication{Shell::selfPid, QStringLiteral("Cindervault"), std::nullopt});
        QCOMPARE(delegate.lastActiveApp(), SearchFixture::editor());

        QVERIFY(shell.hotkey.isActive());
        for (const quint64 flags : {quint64(0x100000), quint64(0), quint64(0x100000), quint64(0)}) {
            shell.keyboard.flagsChanged(flags);  // a double tap of Ctrl, at one instant
        }
        QTRY_VERIFY(shell.panelVisible());
        QCOMPARE(shell.sentEvents(), QStringList({"app_launched", "search_opened"}));
        QCOMPARE(QJsonDocument::fromJson(shell.http.requests.last().body)
                     .object()
                     .value("props")
                     .toObject()
                     .value("active_app_bundle_id")
                     .toString(),
                 QStringLiteral("org.example.editor"));
        QTRY_VERIFY(!shell.delegate->searchPanelController()->searchViewModel()->isLoading());
        QCOMPARE(shell.delegate->searchPanelController()->searchViewModel()->targetApp(),
                 SearchFixture::editor());

        delegate.toggleSearchPanel();  // the gesture again closes it
        QTRY_VERIFY(!shell.panelVisible());
        QCOMPARE(shell.workspace.activated.last(), SearchFixture::editor());

        // A click on the tray icon does what the gesture does.
        shell.statusItem.click();
        QTRY_VERIFY(shell.panelVisible());
        QCOMPARE(shell.delegate->searchPanelController()->searchViewModel()->targetApp(),
                 SearchFixture::editor());
        shell.statusItem.click();
        QTRY_VERIFY(!shell.panelVisible());
    }

    void modeChangeReconfiguresTheHotkeyAndIsReported() {
        Shell shell;
        shell.preferences.writeBool(PreferenceKeys::hasLaunchedBefore, true);
        shell.preferences.writeBool(PreferenceKeys::analyticsEnabled, true);
        shell.launch();
        shell.preferences.writeObject(PreferenceKeys::hotkeyMode, QStringLiteral("customShortcut"));
        CustomShortcut{40, 0x100000 | 0x20000}.save(shell.preferences);
        Q_EMIT shell.notifications.hotkeyModeChanged();
        QCOMPARE(shell.hotkey.mode(), HotkeyMode::customShortcut);
        QCOMPARE(shell.hotkey.customShortcut(), (CustomShortcut{40, 0x100000 | 0x20000}));
        QVERIFY(shell.hotkey.isActive());
        QCOMPARE(shell.sentEvents().last(), QStringLiteral("settings_changed"));
        shell.keyboard.keyDown(40, 0x100000 | 0x20000);
        QTRY_VERIFY(shell.panelVisible());
    }

    // A change in the settings is written once, by the settings, and applied with at most one restart of the
    // keyboard watch: the mode picked restarts it in the new mode, a new shortcut applies from the next key.
    void oneChangeMakesOneWriteAndAtMostOneRestart_data() {
        QTest::addColumn<QString>("modeBefore");
        QTest::addColumn<QString>("change");  // a row of the picker, or "record" for a new shortcut
        QTest::addColumn<int>("modeWrites");
        QTest::addColumn<int>("shortcutWrites");  // of each of its two keys
        QTest::addColumn<int>("restarts");
        QTest::addColumn<int>("modeAfter");
        QTest::newRow("double tap to custom")
            << "doubleTapCommand"
            << "Custom shortcut" << 1 << 0 << 1 << int(HotkeyMode::customShortcut);
        QTest::newRow("custom to double tap")
            << "customShortcut"
            << "Double-tap Ctrl" << 1 << 0 << 1 << int(HotkeyMode::doubleTapCommand);
        QTest::newRow("new shortcut in custom mode")
            << "customShortcut"
            << "record" << 0 << 1 << 0 << int(HotkeyMode::customShortcut);
    }
    void oneChangeMakesOneWriteAndAtMostOneRestart() {
        QFETCH(QString, modeBefore);
        QFETCH(QString, change);
        QFETCH(int, modeWrites);
        QFETCH(int, shortcutWrites);
        QFETCH(int, restarts);
        QFETCH(int, modeAfter);
        constexpr quint64 ctrlShift = 0x100000 | 0x20000;
        Shell shell;
        shell.preferences.writeBool(PreferenceKeys::hasLaunchedBefore, true);
        shell.preferences.writeBool(PreferenceKeys::analyticsEnabled, true);
        shell.preferences.writeObject(PreferenceKeys::hotkeyMode, modeBefore);
        CustomShortcut{40, ctrlShift}.save(shell.preferences);
        HotkeyService& hotkey = shell.hotkey;  // in the stored state, as the resident's starts
        hotkey.setMode(hotkeyModeFromStored(modeBefore));
        hotkey.setCustomShortcut(CustomShortcut::load(shell.preferences));
        shell.launch();
        SettingsHotkeySection section(shell.preferences, shell.notifications, hotkey);
        const auto writes = [&shell](QLatin1StringView key) { return shell.store.writeCount(key); };
        const int writesBefore = shell.store.writeCount();
        const int modeWritesBefore = writes(PreferenceKeys::hotkeyMode);
        const int keyWritesBefore = writes(PreferenceKeys::customHotkeyKeyCode);
        const int modifierWritesBefore = writes(PreferenceKeys::customHotkeyModifiers);
        const int startsBefore = shell.keyboard.starts;
        const qsizetype eventsBefore = shell.sentEvents().size();

        const CustomShortcut recorded{41, ctrlShift};
        if (change == u"record") {
            section.setRecordedShortcut(recorded);
        } else {
            QComboBox* picker = section.modePicker();
            const int row = picker->findText(change);
            QVERIFY(row >= 0);
            picker->setCurrentIndex(row);
            Q_EMIT picker->activated(row);  // as the user's choice does
        }

        QCOMPARE(writes(PreferenceKeys::hotkeyMode) - modeWritesBefore, modeWrites);
        QCOMPARE(writes(PreferenceKeys::customHotkeyKeyCode) - keyWritesBefore, shortcutWrites);
        QCOMPARE(writes(PreferenceKeys::customHotkeyModifiers) - modifierWritesBefore, shortcutWrites);
        QCOMPARE(shell.store.writeCount() - writesBefore, modeWrites + 2 * shortcutWrites);
        QCOMPARE(shell.keyboard.starts - startsBefore, restarts);
        QCOMPARE(int(hotkey.mode()), modeAfter);
        QVERIFY(hotkey.isActive());
        QCOMPARE(shell.sentEvents().mid(eventsBefore), QStringList{"settings_changed"});
        if (modeAfter == int(HotkeyMode::customShortcut)) {
            // The shortcut watched is the one stored now: a new one at once, the old one no more.
            const CustomShortcut watched = change == u"record" ? recorded : CustomShortcut{40, ctrlShift};
            QCOMPARE(hotkey.customShortcut(), std::optional(watched));
            shell.keyboard.keyDown(watched.keyCode, watched.modifiers);
            QTRY_VERIFY(shell.panelVisible());
        }
    }

    void optInNotificationStartsAndStopsTelemetry() {
        Shell shell;
        shell.preferences.writeBool(PreferenceKeys::hasLaunchedBefore, true);
        shell.launch();
        QVERIFY(!shell.analytics.isStarted());
        shell.preferences.writeBool(PreferenceKeys::analyticsEnabled, true);
        Q_EMIT shell.notifications.analyticsOptInChanged(true);
        QVERIFY(shell.analytics.isStarted());
        Q_EMIT shell.notifications.analyticsOptInChanged(false);
        QVERIFY(!shell.analytics.isStarted());
    }
};

// The status menu's titles in order, "-" for a separator.
QStringList titles(const QMenu* menu) {
    QStringList list;
    for (const QAction* action : menu->actions()) {
        list << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return list;
}

QAction* item(const QMenu* menu, const QString& title) {
    for (QAction* action : menu->actions()) {
        if (action->text() == title) {
            return action;
        }
    }
    return nullptr;
}

class StatusItemTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The menu follows whether the gesture is watched, from the launch on.
    void menuFollowsTheHotkey() {
        Shell shell;
        shell.preferences.writeBool(PreferenceKeys::hasLaunchedBefore, true);
        shell.accessibility.trusted = false;
        AppDelegate& delegate = shell.launch();
        const QStringList inactive{"Search Menus…",
                                   "-",
                                   "Hotkey inactive — turn on accessibility support",
                                   "-",
                                   "Settings…",
                                   "About Cindervault",
                                   "-",
                                   "Quit Cindervault"};
        QCOMPARE(titles(shell.statusItem.menu), inactive);
        QCOMPARE(shell.statusItem.menu.data(), delegate.statusItem().menu());
        // A warning sign, from the icon theme, else (no theme, no such icon) from the style.
        QVERIFY(
            !item(shell.statusItem.menu, "Hotkey inactive — turn on accessibility support")->icon().isNull());
        shell.accessibility.trusted = true;
        shell.clock.advance(std::chrono::seconds(2));  // the service's poll finds the permission
        QTRY_VERIFY(shell.hotkey.isActive());
        QCOMPARE(titles(shell.statusItem.menu), QStringList({"Search Menus…", "-", "Settings…",
                                                             "About Cindervault", "-", "Quit Cindervault"}));
        // The tray's menu shows no keys: none of ours works there.
        for (QAction* action : shell.statusItem.menu->actions()) {
            QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->text()));
        }
        QCOMPARE(shell.statusItem.description, QStringLiteral("Cindervault"));
    }

    // A key source that needs no permission (XInput 2) and was refused by the session: the menu and the
    // tooltip say the keyboard cannot be watched, and lead to the settings, which say why; the desktop's
    // accessibility switch is left alone, since turning it on would change nothing.
    void aRefusedWatchLeadsToTheSettings() {
        Shell shell;
        shell.preferences.writeBool(PreferenceKeys::hasLaunchedBefore, true);
        shell.keyboard.can = {false, false};
        shell.keyboard.refuse = true;
        AppDelegate& delegate = shell.launch();
        const QString warning = QStringLiteral("Hotkey inactive — the keyboard cannot be watched");
        QCOMPARE(titles(shell.statusItem.menu), QStringList({"Search Menus…", "-", warning, "-", "Settings…",
                                                             "About Cindervault", "-", "Quit Cindervault"}));
        QCOMPARE(shell.statusItem.description, QStringLiteral("Cindervault — ") + warning);
        const int onboardingBefore = delegate.onboardingWindowsOpened();
        item(shell.statusItem.menu, warning)->trigger();
        QVERIFY(delegate.settingsWindow() && delegate.settingsWindow()->isVisible());
        QCOMPARE(shell.accessibility.trustRequests, 0);
        QCOMPARE(delegate.onboardingWindowsOpened(), onboardingBefore);
    }

    // In a Wayland session where no key opens the panel, the menu and the tooltip say so and lead to the
    // settings; once the desktop binds a key, both are as usual again.
    void aWaylandSessionWithoutAKeyWarnsOfIt() {
        Shell shell;
        shell.preferences.writeBool(PreferenceKeys::hasLaunchedBefore, true);
        FakeDesktopShortcut portal;
        DesktopShortcutRoute route(portal, shell.hotkey);
        PanelActivation activation(
            SessionKind{true, true, SessionKind::Desktop::kde, QStringLiteral("cindervault toggle")},
            shell.hotkey, nullptr, &route);
        AppDelegate& delegate = shell.launch(nullptr, &activation);
        route.start();
        QTest::ignoreMessage(QtInfoMsg, "no desktop shortcut for the panel: refused");
        Q_EMIT portal.failed(QStringLiteral("refused"));
        const QString warning = QStringLiteral("No key opens the panel — set one up");
        QCOMPARE(titles(shell.statusItem.menu), QStringList({"Search Menus…", "-", warning, "-", "Settings…",
                                                             "About Cindervault", "-", "Quit Cindervault"}));
        QCOMPARE(shell.statusItem.description, QStringLiteral("Cindervault — ") + warning);
        item(shell.statusItem.menu, warning)->trigger();
        QVERIFY(delegate.settingsWindow() && delegate.settingsWindow()->isVisible());

        QTest::ignoreMessage(QtInfoMsg, "the desktop bound the panel's key (Ctrl+Alt+Space)");
        Q_EMIT portal.bound(QStringLiteral("Ctrl+Alt+Space"));
        QCOMPARE(titles(shell.statusItem.menu), QStringList({"Search Menus…", "-", "Settings…",
                                                             "About Cindervault", "-", "Quit Cindervault"}));
        QCOMPARE(shell.statusItem.description, QStringLiteral("Cindervault"));
    }

    // Only for a custom shortcut, and never where the key source cannot report secure input (X11).
    void secureInputShowsOnlyForACustomShortcut_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<bool>("shown");
        QTest::newRow("custom shortcut") << "customShortcut" << true << true;
        QTest::newRow("double tap") << "doubleTapCommand" << true << false;
        QTest::newRow("a source without secure input") << "customShortcut" << false << false;
    }
    void secureInputShowsOnlyForACustomShortcut() {
        QFETCH(QString, mode);
        QFETCH(bool, reported);
        QFETCH(bool, shown);
        Shell shell;
        shell.preferences.writeBool(PreferenceKeys::hasLaunchedBefore, true);
        shell.keyboard.can.reportsSecureInput = reported;
        shell.keyboard.secureInput = true;
        shell.hotkey.setMode(hotkeyModeFromStored(mode));
        shell.launch();
        QCOMPARE(item(shell.statusItem.menu, "Shortcut blocked by Secure Input") != nullptr, shown);
    }

    void iconFollowsThePreference() {
        Shell shell;
        shell.preferences.writeBool(PreferenceKeys::hasLaunchedBefore, true);
        shell.preferences.writeBool(PreferenceKeys::hideMenuBarIcon, true);
        AppDelegate& delegate = shell.launch();
        QVERIFY(!shell.statusItem.visible);
        // Hidden: a second start is the way to the settings.
        delegate.applicationShouldHandleReopen();
        QVERIFY(delegate.settingsWindow() && delegate.settingsWindow()->isVisible());
        shell.preferences.writeBool(PreferenceKeys::hideMenuBarIcon, false);
        Q_EMIT shell.notifications.menuBarIconVisibilityChanged();
        QVERIFY(shell.statusItem.visible);
    }

    void aSecondStartOpensTheSettingsOnlyWithoutAReachableItem_data() {
        QTest::addColumn<bool>("trayAvailable");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("opens");
        QTest::newRow("shown in a tray") << true << false << false;
        QTest::newRow("hidden") << true << true << true;
        QTest::newRow("no tray on the desktop") << false << false << true;
    }
    void aSecondStartOpensTheSettingsOnlyWithoutAReachableItem() {
        QFETCH(bool, trayAvailable);
        QFETCH(bool, hidden);
        QFETCH(bool, opens);
        Shell shell;
        shell.preferences.writeBool(PreferenceKeys::hasLaunchedBefore, true);
        shell.preferences.writeBool(PreferenceKeys::hideMenuBarIcon, hidden);
        shell.statusItem.available = trayAvailable;
        AppDelegate& delegate = shell.launch();
        delegate.applicationShouldHandleReopen();
        QCOMPARE(delegate.settingsWindow() != nullptr, opens);
    }

    // The desktop's tray goes and comes back while the program runs: a second start follows it, the
    // settings hear of it, and an onboarding window opened meanwhile says how to reach the settings.
    void theTrayMayComeAndGo() {
        Shell shell;
        shell.preferences.writeBool(PreferenceKeys::hasLaunchedBefore, true);
        AppDelegate& delegate = shell.launch();
        QSignalSpy changes(&delegate.statusItem(), &StatusItemController::availabilityChanged);
        shell.statusItem.setAvailable(false);
        QCOMPARE(changes.size(), 1);
        delegate.openAccessibilitySettings();
        QVERIFY(delegate.onboardingWindow());
        QVERIFY(delegate.onboardingWindow()->view().noTrayNote()->isVisibleTo(delegate.onboardingWindow()));
        delegate.applicationShouldHandleReopen();
        QVERIFY(delegate.settingsWindow() && delegate.settingsWindow()->isVisible());
        delegate.settingsWindow()->close();
        QTRY_VERIFY(!delegate.settingsWindow());

        shell.statusItem.setAvailable(true);
        QCOMPARE(changes.size(), 2);
        delegate.applicationShouldHandleReopen();
        QVERIFY(!delegate.settingsWindow());
        delegate.openAccessibilitySettings();
        QVERIFY(!delegate.onboardingWindow()->view().noTrayNote()->isVisibleTo(delegate.onboardingWindow()));
    }

    // An update found by the automatic check is offered in the menu, behind a separator, and the icon takes
    // its badge; choosing the entry sends update_install_started, then starts the download of that update.
    void anUpdateFoundIsOfferedInTheMenu() {
        Shell shell;
        shell.preferences.writeBool(PreferenceKeys::hasLaunchedBefore, true);
        shell.preferences.writeBool(PreferenceKeys::analyticsEnabled, true);
        FakeHttpDownload download;
        DownloadAfterEvents watched(shell, download);
        UpdateStack stack(&watched);
        UpdateServices updates{*stack.check, *stack.updater, QStringLiteral("1.4.2")};
        AppDelegate& delegate = shell.launch(&updates);
        const StatusItemController& tray = delegate.statusItem();
        QVERIFY(!tray.pendingUpdate());
        QCOMPARE(shell.statusItem.description, QStringLiteral("Cindervault"));

        QVERIFY(automaticCheckFinds(stack, QStringLiteral("2.1.0")));
        QCOMPARE(tray.pendingUpdate()->latestVersion, QStringLiteral("2.1.0"));
        QCOMPARE(shell.statusItem.description, QStringLiteral("Cindervault — update available"));
        const QList<QAction*> actions = shell.statusItem.menu->actions();
        QAction* entry = item(shell.statusItem.menu, "Download Update — v2.1.0");
        QVERIFY(entry);
        const qsizetype at = actions.indexOf(entry);
        QVERIFY(actions.at(at - 1)->isSeparator());
        QVERIFY(actions.at(at + 1)->isSeparator());
        QCOMPARE(actions.at(at + 2)->text(), QStringLiteral("Settings…"));

        entry->trigger();
        QCOMPARE(download.startedCount(), 1);
        QCOMPARE(download.last().url,
                 QUrl(QStringLiteral("https://updates.example/Cindervault-2.1.0.tar.xz")));
        QCOMPARE(watched.eventsAtStart.size(), 1);
        QCOMPARE(watched.eventsAtStart.first().last(), QStringLiteral("update_install_started"));
        const QJsonObject sent = QJsonDocument::fromJson(shell.http.requests.last().body).object();
        QCOMPARE(sent.value("props").toObject().value("current_version").toString(), QStringLiteral("1.4.2"));
        QCOMPARE(sent.value("props").toObject().value("latest_version").toString(), QStringLiteral("2.1.0"));

        // The next day's check finds a later one, which replaces the offer.
        stack.checkFixture.clock.advance(std::chrono::hours(24));
        QVERIFY(automaticCheckFinds(stack, QStringLiteral("2.2.0")));
        QVERIFY(item(shell.statusItem.menu, "Download Update — v2.2.0"));
        QVERIFY(!item(shell.statusItem.menu, "Download Update — v2.1.0"));
    }

    // The automatic check runs once, 2 s after the launch, not before.
    void theAutomaticCheckRunsAfterTheLaunch() {
        Shell shell;
        shell.preferences.writeBool(PreferenceKeys::hasLaunchedBefore, true);
        UpdateStack stack;
        UpdateServices updates{*stack.check, *stack.updater, QStringLiteral("1.4.2")};
        QElapsedTimer elapsed;
        elapsed.start();
        shell.launch(&updates);
        QVERIFY(stack.fetch.gets.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(stack.fetch.gets.size(), 1, 10000);
        QVERIFY(elapsed.elapsed() >= AppDelegate::automaticUpdateCheckDelay.count());
    }

    // One window of each kind: asked again while it shows, the same comes forward; once closed, a new one.
    void windowsComeForwardOrAnew() {
        Shell shell;
        shell.preferences.writeBool(PreferenceKeys::hasLaunchedBefore, true);
        AppDelegate& delegate = shell.launch();
        item(shell.statusItem.menu, "Settings…")->trigger();
        QPointer<QWidget> first = delegate.settingsWindow();
        QVERIFY(first && first->isVisible());
        item(shell.statusItem.menu, "Settings…")->trigger();
        QCOMPARE(delegate.settingsWindow(), first.data());
        first->close();
        QTRY_VERIFY(!first);
        item(shell.statusItem.menu, "Settings…")->trigger();
        QVERIFY(delegate.settingsWindow() && delegate.settingsWindow()->isVisible());
        item(shell.statusItem.menu, "About Cindervault")->trigger();
        QVERIFY(delegate.aboutWindow() && delegate.aboutWindow()->isVisible());
    }

    void searchAndQuitFromTheMenu() {
        Shell shell;
        shell.preferences.writeBool(PreferenceKeys::hasLaunchedBefore, true);
        shell.workspace.setFrontmost(SearchFixture::editor());
        shell.launch();
        item(shell.statusItem.menu, "Search Menus…")->trigger();
        QTRY_VERIFY(shell.panelVisible());
        QTimer::singleShot(0, [&] { item(shell.statusItem.menu, "Quit Cindervault")->trigger(); });
        QCOMPARE(QCoreApplication::exec(), 0);  // the event loop ends: the program quits
    }
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    AppDelegateTest shell;
    StatusItemTest status;
    return QTest::qExec(&shell, argc, argv) | QTest::qExec(&status, argc, argv);
}
#include "tst_appdelegate.moc"

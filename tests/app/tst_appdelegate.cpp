#include "app/AppDelegate.h"
#include "hotkey/HotkeyService.h"
#include "panel/SearchPanel.h"
#include "panel/SearchPanelController.h"
#include "settings/Notifications.h"
#include "settings/PreferenceKeys.h"
#include "support/FakeSystemInfo.h"
#include "support/FakeWindowSystem.h"
#include "support/RecordingCrashReporting.h"
#include "support/RecordingHttpClient.h"
#include "support/ScriptedKeyEventSource.h"
#include "support/SearchFixture.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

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
    NotificationCenter notifications;
    AnalyticsService analytics{
        preferences, clock, http,
        system,      crash, {"A-US-0000000001", QUrl("https://us.aptabase.com/api/v0/event"), {}}};
    HotkeyService hotkey{preferences, keyboard, accessibility, clock};
    std::unique_ptr<AppDelegate> delegate;
    static constexpr pid_t selfPid = 1;

    AppDelegate& launch() {
        delegate = std::make_unique<AppDelegate>(AppDelegate::Services{
            preferences, accessibility, workspace, windowSystem, clock, service, hotkey, analytics, usage,
            runner, notifications, RunningApplication{selfPid, QStringLiteral("Cindervault"), std::nullopt}});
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
    }

    void modeChangeReconfiguresTheHotkeyAndIsReported() {
        Shell shell;
        shell.preferences.writeBool(PreferenceKeys::hasLaunchedBefore, true);
        shell.preferences.writeBool(PreferenceKeys::analyticsEnabled, true);
        shell.launch();
        shell.preferences.writeObject(PreferenceKeys::hotkeyMode, QStringLiteral("customShortcut"));
        CustomShortcut{40, 0x100000 | 0x20000}.save(shell.preferences);
        shell.notifications.post(Notifications::hotkeyModeChanged);
        QCOMPARE(shell.hotkey.mode(), HotkeyMode::customShortcut);
        QCOMPARE(shell.hotkey.customShortcut(), (CustomShortcut{40, 0x100000 | 0x20000}));
        QVERIFY(shell.hotkey.isActive());
        QCOMPARE(shell.sentEvents().last(), QStringLiteral("settings_changed"));
        shell.keyboard.keyDown(40, 0x100000 | 0x20000);
        QTRY_VERIFY(shell.panelVisible());
    }

    void optInNotificationStartsAndStopsTelemetry() {
        Shell shell;
        shell.preferences.writeBool(PreferenceKeys::hasLaunchedBefore, true);
        shell.launch();
        QVERIFY(!shell.analytics.isStarted());
        shell.preferences.writeBool(PreferenceKeys::analyticsEnabled, true);
        shell.notifications.post(Notifications::analyticsOptInChanged, {{"enabled", true}});
        QVERIFY(shell.analytics.isStarted());
        shell.notifications.post(Notifications::analyticsOptInChanged);  // no userInfo: off
        QVERIFY(!shell.analytics.isStarted());
        shell.notifications.post(Notifications::analyticsOptInChanged, {{"enabled", "yes"}});
        QVERIFY(!shell.analytics.isStarted());
    }
};

QTEST_MAIN(AppDelegateTest)
#include "tst_appdelegate.moc"

#include "startup/ResidentProgram.h"

#include "startup/LinuxBackends.h"

#include "app/AppDelegate.h"
#include "app/TrayStatusItem.h"
#include "cli/CliOptions.h"
#include "crashreport/CrashReportClient.h"
#include "hotkey/DesktopShortcutRoute.h"
#include "hotkey/HotkeyService.h"
#include "platform/linux/system/TerminationSignals.h"
#include "platform/linux/xdg/PortalAppearance.h"
#include "platform/linux/xdg/PortalGlobalShortcuts.h"
#include "platform/linux/xdg/StateHome.h"
#include "platform/linux/xdg/TrayHost.h"
#include "platform/linux/xdg/TrayHostWatch.h"
#include "startup/DesktopSession.h"
#include "startup/ResidentInstance.h"
#include "startup/ResidentUpdates.h"
#include "startup/ResidentWindows.h"
#include "telemetry/BuildAnalyticsConfig.h"
#include "ui/AppIcons.h"
#include "ui/ApplicationAccessible.h"
#include "ui/Theme.h"

#include "util/Logging.h"
#include "util/Threads.h"

#include <QApplication>
#include <QDir>

#include <unistd.h>

namespace cv {

int runResidentProgram(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);  // the program lives on without windows
    QApplication::setWindowIcon(appIcon(AppIcon::Application));
    // The desktop entry the windows belong to: Wayland's app id names it; X11's WM_CLASS ("cindervault") is
    // the entry's StartupWMClass.
    QGuiApplication::setDesktopFileName(QStringLiteral(CINDERVAULT_APP_ID));
    introduceToAssistiveTools(QStringLiteral(
        "Keyboard menu palette: search and run the menu commands of the application in front"));
    TerminationSignals termination;  // stopped from outside, it still quits in order

    const std::unique_ptr<SingleInstance> resident = residentInstance();
    SingleInstance& instance = *resident;
    if (instance.start() == SingleInstance::Role::Secondary) {
        // The running one is told from the event loop; this start ends once that is over. Unanswered, the
        // instance has said why in the log's one line.
        QObject::connect(&instance, &SingleInstance::contactEnded, &application, [](bool told) {
            QCoreApplication::exit(told ? cli::ExitCode::success : cli::ExitCode::noResident);
        });
        return QApplication::exec();
    }

    ResidentBackends backends;
    backends.store.followChanges();  // the command line and other instances write the same preferences
    AtspiAccessibility& accessibility = backends.accessibility;
    Workspace& workspace = backends.workspace;
    SystemClock& clock = backends.clock;
    Preferences& preferences = backends.preferences;
    UsageTracker& usage = backends.usage;
    AccessibilityService& menus = backends.menus;
    X11WindowSystem& windowSystem = backends.windowSystem;
    X11KeyEventSource& keyboard = backends.keyboard;
    const AnalyticsConfig analyticsConfig = analyticsConfigFromBuildSettings();
    crashreport::CrashReportClient crash(backends.system, analyticsConfig.crashReportDSN, xdgStateHome(),
                                         QDir::homePath());
    AnalyticsService analytics(preferences, clock, backends.http, backends.system, crash, analyticsConfig);
    MenuItemRunner runner(accessibility, usage, clock);
    HotkeyService hotkey(preferences, keyboard, accessibility, clock);

    ResidentUpdates updates(backends, analytics, crash);

    // The panel's key where the desktop binds it for the program (KDE Plasma's portal), unless the installed
    // kglobalaccel file runs `cindervault toggle` on it already.
    PortalGlobalShortcuts desktopShortcut(QStringLiteral(CINDERVAULT_APP_ID));
    DesktopShortcutRoute shortcutRoute(desktopShortcut, hotkey);
    shortcutRoute.start();
    // How the panel opens in this session, for the tray, the settings and the first-run window alike.
    PanelActivation activation(DesktopSession::fromEnvironment().kind(), hotkey, &backends.gnomeShortcut,
                               &shortcutRoute);
    // The settings window tells the shell what the user changed.
    SettingsNotifications settingsNotifications;
    AppDelegate delegate(AppDelegate::Services{
        .preferences = preferences,
        .accessibility = accessibility,
        .workspace = workspace,
        .windowSystem = windowSystem,
        .clock = clock,
        .accessibilityService = menus,
        .hotkeyService = hotkey,
        .analytics = analytics,
        .usage = usage,
        .runner = runner,
        .notifications = settingsNotifications,
        .self = RunningApplication{::getpid(), QStringLiteral("Cindervault"), std::nullopt},
        .statusItem = nullptr,  // known once the tray host answered
        .updates = updates.services(),
        .activation = &activation});
    QObject::connect(&instance, &SingleInstance::reopenRequested, &delegate,
                     &AppDelegate::applicationShouldHandleReopen);
    QObject::connect(&instance, &SingleInstance::toggleRequested, &delegate, &AppDelegate::toggleSearchPanel);
    ResidentWindows windows(backends, hotkey, activation, settingsNotifications, delegate, updates);
    delegate.setWindowFactories(windows.factories());
    // The chosen theme, at start and whenever it or the desktop's light or dark preference changes.
    PortalAppearance desktopAppearance;
    ThemeFollower theme(preferences, &desktopAppearance);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.applicationWillTerminate(); });
    // The launch needs to know whether the accessibility bus is usable and whether the tray host answers;
    // the main thread waits on neither, so both are asked in the background and the launch runs after.
    std::unique_ptr<TrayStatusItem> statusItem;
    TrayHostWatch trayHost;  // the tray host may come and go while the program runs
    QPointer<AppDelegate> launching(&delegate);
    runInBackground([launching, &accessibility, &statusItem, &trayHost] {
        accessibility.isProcessTrusted();
        const TrayHost host = probeTrayHost();
        runOnMainThread(launching, [launching, host, &statusItem, &trayHost] {
            if (host != TrayHost::Silent) {
                statusItem = std::make_unique<TrayStatusItem>(host == TrayHost::Registered);
                QObject::connect(&trayHost, &TrayHostWatch::changed, statusItem.get(),
                                 [&statusItem](TrayHost now) {
                                     statusItem->setStatusNotifierHostRegistered(now == TrayHost::Registered);
                                 });
                launching->setStatusItem(statusItem.get());
            }
            launching->applicationDidFinishLaunching();
            qCInfo(lcApp, "ready");
        });
    });

    const int code = QApplication::exec();
    if (const std::optional<QString> unsaved = backends.savePreferences()) {
        qCWarning(lcPreferences, "preference changes not saved before quitting: %s",
                  qUtf8Printable(*unsaved));
    }
    crash.finishSending(std::chrono::seconds(2));  // the flush's wait, now that no window needs the thread
    backgroundPool().waitForDone();
    return code;
}

}  // namespace cv

// The tray item as a desktop shell sees it, in the headless session: the test runs the session bus's
// StatusNotifierWatcher (with a host registered, so Qt publishes a StatusNotifierItem rather than an XEmbed
// icon), takes the item the resident registers, reads its menu over com.canonical.dbusmenu and clicks items
// the way a panel does.
#include "platform/linux/xdg/JsonPreferenceStore.h"
#include "settings/PreferenceKeys.h"
#include "settings/Preferences.h"
#include "support/LaunchedApplication.h"
#include "support/ObservedProgram.h"
#include "support/ShellOutput.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDateTime>
#include <QRegularExpression>
#include <QTest>

using namespace cv;
using namespace cv::testing;

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");
const QString separator = QStringLiteral("[separator]");

// Where a registered item lives on the bus.
struct ItemAddress {
    QString service;
    QString path;
};

// The desktop's side of the tray protocol, enough for an item to register: a watcher that says a host is
// there, and keeps what registers.
class StatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredStatusNotifierItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    bool publish() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        return bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                                      QDBusConnection::ExportAllSignals) &&
               bus.registerService(watcherService);
    }
    QStringList registeredStatusNotifierItems() const { return registered_; }
    bool isStatusNotifierHostRegistered() const { return hostRegistered_; }
    int protocolVersion() const { return 0; }
    const QList<ItemAddress>& items() const { return items_; }
    // The desktop's host leaves or comes back, as when a panel restarts or a shell extension is switched.
    void setHostRegistered(bool registered) {
        hostRegistered_ = registered;
        registered ? Q_EMIT StatusNotifierHostRegistered() : Q_EMIT StatusNotifierHostUnregistered();
    }

public Q_SLOTS:
    // `service` is a bus name (the item at /StatusNotifierItem) or an object path on the caller's connection.
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
        const bool isPath = service.startsWith(QLatin1Char('/'));
        const ItemAddress item{isPath ? message.service() : service,
                               isPath ? service : QStringLiteral("/StatusNotifierItem")};
        items_.append(item);
        registered_.append(item.service + item.path);
        Q_EMIT StatusNotifierItemRegistered(registered_.last());
    }
    void RegisterStatusNotifierHost(const QString&) { Q_EMIT StatusNotifierHostRegistered(); }

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    QList<ItemAddress> items_;
    QStringList registered_;
    bool hostRegistered_ = true;
};

QDBusMessage callNow(const QString& service, const QString& path, const QString& interface,
                     const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
}

// A shortcut as dbusmenu carries it (aas: one list of key names per chord), e.g. "Control+q".
QString shortcutText(const QVariant& value) {
    if (!value.canConvert<QDBusArgument>()) {
        return {};
    }
    QList<QStringList> chords;
    value.value<QDBusArgument>() >> chords;
    QStringList texts;
    for (const QStringList& chord : chords) {
        texts << chord.join(QLatin1Char('+'));
    }
    return texts.join(QLatin1Char(' '));
}

// The visible top-level entries of a layout (ia{sv}av), one line each: the label with its shortcut in
// brackets, or the separator mark; the ids alongside, for clicking.
struct MenuEntries {
    QStringList lines;
    QHash<QString, int> idByLabel;
};

MenuEntries topLevelEntries(const QDBusArgument& layout) {
    MenuEntries entries;
    int rootId = 0;
    QVariantMap rootProperties;
    layout.beginStructure();
    layout >> rootId >> rootProperties;
    layout.beginArray();
    while (!layout.atEnd()) {
        QDBusVariant child;
        layout >> child;
        const QDBusArgument node = child.variant().value<QDBusArgument>();
        int id = 0;
        QVariantMap properties;
        node.beginStructure();
        node >> id >> properties;
        node.endStructure();  // the entry's own children are not read
        if (!properties.value(QStringLiteral("visible"), true).toBool()) {
            continue;
        }
        if (properties.value(QStringLiteral("type")).toString() == QLatin1String("separator")) {
            entries.lines << separator;
            continue;
        }
        const QString label = properties.value(QStringLiteral("label")).toString();
        const QString shortcut = shortcutText(properties.value(QStringLiteral("shortcut")));
        entries.lines << (shortcut.isEmpty() ? label : QStringLiteral("%1 [%2]").arg(label, shortcut));
        entries.idByLabel.insert(label, id);
    }
    layout.endArray();
    layout.endStructure();
    return entries;
}

// The tray item's menu as a shell reads it: the item's Menu property, then the whole layout from the root.
class TrayMenu {
public:
    explicit TrayMenu(ItemAddress item) : item_(std::move(item)) {}

    std::optional<MenuEntries> read() {
        if (menuPath_.isEmpty()) {
            const QDBusMessage reply =
                callNow(item_.service, item_.path, QStringLiteral("org.freedesktop.DBus.Properties"),
                        QStringLiteral("Get"), {itemInterface, QStringLiteral("Menu")});
            if (reply.type() != QDBusMessage::ReplyMessage) {
                qWarning("the item's Menu property: %s", qPrintable(reply.errorMessage()));
                return std::nullopt;
            }
            menuPath_ =
                reply.arguments().value(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
        }
        const QDBusMessage reply = callNow(item_.service, menuPath_, menuInterface,
                                           QStringLiteral("GetLayout"), {0, -1, QStringList{}});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
            qWarning("GetLayout: %s", qPrintable(reply.errorMessage()));
            return std::nullopt;
        }
        return topLevelEntries(reply.arguments().at(1).value<QDBusArgument>());
    }
    QStringList lines() {
        const std::optional<MenuEntries> entries = read();
        return entries ? entries->lines : QStringList{QStringLiteral("(unreadable)")};
    }
    // Sends the click a shell sends when the user picks `label`; no reply is awaited.
    bool click(const QString& label) {
        const std::optional<MenuEntries> entries = read();
        if (!entries || !entries->idByLabel.contains(label)) {
            return false;
        }
        QDBusMessage event =
            QDBusMessage::createMethodCall(item_.service, menuPath_, menuInterface, QStringLiteral("Event"));
        event.setArguments({entries->idByLabel.value(label), QStringLiteral("clicked"),
                            QVariant::fromValue(QDBusVariant(0)), uint(QDateTime::currentSecsSinceEpoch())});
        return QDBusConnection::sessionBus().send(event);
    }
    const QString& menuPath() const { return menuPath_; }

private:
    ItemAddress item_;
    QString menuPath_;
};

// The session's environment, with or without Qt's own accessibility registration of the resident, and with
// the panel's log (each panel opened, with its application) when asked.
QProcessEnvironment residentEnvironment(bool registersOnAccessibilityBus, bool panelLog = false) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!registersOnAccessibilityBus) {
        environment.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
    }
    if (panelLog) {
        environment.insert(
            QStringLiteral("QT_LOGGING_RULES"),
            QStringLiteral("cindervault.panel.debug=true;cindervault.accessibility.debug=true"));
    }
    return environment;
}

const QStringList activeMenu{
    QStringLiteral("Search Menus…"),     separator, QStringLiteral("Settings…"),
    QStringLiteral("About Cindervault"), separator, QStringLiteral("Quit Cindervault")};

}  // namespace

class TrayIntegrationTest : public QObject {
    Q_OBJECT
private:
    StatusNotifierWatcher watcher_;

    // Starts the resident and waits until it is ready and its item registered with the watcher.
    std::unique_ptr<ObservedProgram> startResident(bool registersOnAccessibilityBus, bool panelLog = false) {
        const qsizetype itemsBefore = watcher_.items().size();
        auto resident = std::make_unique<ObservedProgram>(
            QStringLiteral(CINDERVAULT_CLI_PATH), residentEnvironment(registersOnAccessibilityBus, panelLog));
        if (!resident->waitToSay(QStringLiteral("cindervault.app: ready")) ||
            !LaunchedApplication::waitFor([&] { return watcher_.items().size() > itemsBefore; })) {
            return nullptr;
        }
        return resident;
    }
    TrayMenu newestMenu() const { return TrayMenu(watcher_.items().last()); }

    // The resident's shown windows of that title.
    static qsizetype windowsTitled(const ObservedProgram& resident, const QString& title) {
        return shellOutput(QStringLiteral("xdotool search --all --onlyvisible --pid %1 --name '^%2$'")
                               .arg(resident.pid())
                               .arg(title))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .size();
    }
    static qsizetype settingsWindows(const ObservedProgram& resident) {
        return windowsTitled(resident, QStringLiteral("Cindervault Settings"));
    }
    // Starts the program again, as the desktop entry does, and waits until that start has ended; the event
    // loop runs meanwhile, so the watcher keeps answering.
    static bool startAgain() {
        ObservedProgram second(QStringLiteral(CINDERVAULT_CLI_PATH),
                               QProcessEnvironment::systemEnvironment());
        return LaunchedApplication::waitFor([&] { return !second.isRunning(); }) &&
               second.process().exitCode() == 0;
    }

    static bool waitForMenu(TrayMenu& menu, const QStringList& expected) {
        return LaunchedApplication::waitFor([&] { return menu.lines() == expected; });
    }

private Q_SLOTS:
    void initTestCase() {
        {
            // Not the first launch: the onboarding window opens only for the missing accessibility support.
            JsonPreferenceStore store;
            Preferences(store).writeBool(PreferenceKeys::hasLaunchedBefore, true);
        }
        QVERIFY2(watcher_.publish(), qPrintable(QDBusConnection::sessionBus().lastError().message()));
    }

    // With no application on the accessibility bus (and the resident not registering itself there), the
    // bus is not usable, but the keyboard is watched all the same: the menu warns of nothing, and the gesture
    // opens another first-run window, which says what to turn on.
    void theGestureWithTheBusUnusableOpensTheFirstRunWindow() {
        std::unique_ptr<ObservedProgram> resident = startResident(false);
        QVERIFY(resident);
        TrayMenu menu = newestMenu();
        QCOMPARE(menu.lines(), activeMenu);
        QVERIFY(menu.menuPath().startsWith(QLatin1Char('/')));
        const auto firstRunWindows = [&resident] {
            return windowsTitled(*resident, QStringLiteral("Welcome to Cindervault"));
        };
        QVERIFY(LaunchedApplication::waitFor([&] { return firstRunWindows() == 1; }));  // the launch's
        QVERIFY(LaunchedApplication::runToEnd(
            QStringLiteral("xdotool"),
            {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"),
             QStringLiteral("Control_L"), QStringLiteral("Control_L")}));
        QVERIFY(LaunchedApplication::waitFor([&] { return firstRunWindows() == 2; }));
        QVERIFY(resident->isRunning());
    }

    // Qt's own registration of the resident puts it on the accessibility bus: that alone makes the bus
    // usable, so the warning goes without any other application.
    void theResidentOnTheBusCountsAsAnApplication() {
        std::unique_ptr<ObservedProgram> resident = startResident(true);
        QVERIFY(resident);
        TrayMenu menu = newestMenu();
        if (!waitForMenu(menu, activeMenu)) {
            QCOMPARE(menu.lines(), activeMenu);
        }
    }

    // The clicks a shell sends: Settings opens the settings window (again on a second click, the same one),
    // Quit ends the program with status 0.
    void clicksRunTheItems() {
        LaunchedApplication galculator(QStringLiteral("galculator"));
        std::unique_ptr<ObservedProgram> resident = startResident(false);
        QVERIFY(resident);
        TrayMenu menu = newestMenu();
        QVERIFY(waitForMenu(menu, activeMenu));

        QCOMPARE(settingsWindows(*resident), 0);
        QVERIFY(menu.click(QStringLiteral("Settings…")));
        QVERIFY(LaunchedApplication::waitFor([&] { return settingsWindows(*resident) == 1; }));
        QVERIFY(menu.click(QStringLiteral("Settings…")));
        // The second click has been handled once the menu answers after it (the bus keeps the order).
        QCOMPARE(menu.lines(), activeMenu);
        QCOMPARE(settingsWindows(*resident), 1);

        QVERIFY(menu.click(QStringLiteral("Quit Cindervault")));
        QVERIFY(LaunchedApplication::waitFor([&] { return !resident->isRunning(); }));
        QCOMPARE(resident->process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(resident->process().exitCode(), 0);
    }

    // A left click on the icon (the host's Activate) opens the panel over the application the user is in, as
    // the gesture does.
    void aClickOnTheIconOpensThePanel() {
        LaunchedApplication galculator(QStringLiteral("galculator"));
        // Started before galculator is on the accessibility bus, the resident would find the bus unusable
        // and open the first-run window, which takes the focus.
        QVERIFY(LaunchedApplication::waitFor([] {
            return LaunchedApplication::runToEnd(
                QStringLiteral(CINDERVAULT_CLI_PATH),
                {QStringLiteral("menus"), QStringLiteral("--app=galculator")});
        }));
        std::unique_ptr<ObservedProgram> resident = startResident(false, true);
        QVERIFY(resident);
        TrayMenu menu = newestMenu();
        QVERIFY(waitForMenu(menu, activeMenu));
        const ItemAddress item = watcher_.items().last();
        const auto click = [&] {
            QDBusMessage activate = QDBusMessage::createMethodCall(item.service, item.path, itemInterface,
                                                                   QStringLiteral("Activate"));
            activate.setArguments({0, 0});
            return QDBusConnection::sessionBus().send(activate);
        };
        // The resident asks the display what is in front when the click comes: a click before galculator's
        // window is active opens the panel over whatever else is.
        QVERIFY2(LaunchedApplication::waitFor([&] {
                     return shellOutput(QStringLiteral("xdotool getactivewindow getwindowpid")).trimmed() ==
                            QString::number(galculator.pid());
                 }),
                 qPrintable(shellOutput(QStringLiteral("xdotool getactivewindow getwindowname"))));
        const qsizetype before = resident->lineCount();
        QVERIFY(click());
        QVERIFY(
            resident
                ->waitForLine(QRegularExpression(
                                  QStringLiteral("panel opened for .*\\(pid %1\\)").arg(galculator.pid())),
                              before)
                .hasMatch());
    }

    // The desktop's host leaves while the program runs: the program follows it, and a second start opens the
    // settings, which are then the way in; while the host is there, a second start opens nothing.
    void theTrayHostMayComeAndGo() {
        LaunchedApplication galculator(QStringLiteral("galculator"));
        std::unique_ptr<ObservedProgram> resident = startResident(false);
        QVERIFY(resident);
        const QString shown = QStringLiteral("the desktop shows the tray icon");
        QVERIFY(resident->waitToSay(shown));
        QVERIFY(startAgain());
        // The start has been dealt with once the item's menu answers after it (the resident's loop is in
        // order).
        TrayMenu menu = newestMenu();
        QVERIFY(waitForMenu(menu, activeMenu));
        QCOMPARE(settingsWindows(*resident), 0);

        watcher_.setHostRegistered(false);
        QVERIFY(resident->waitToSay(QStringLiteral("the desktop shows no tray")));
        QVERIFY(startAgain());
        QVERIFY(LaunchedApplication::waitFor([&] { return settingsWindows(*resident) == 1; }));

        const qsizetype before = resident->lineCount();
        watcher_.setHostRegistered(true);
        QVERIFY(
            resident->waitForLine(QRegularExpression(QRegularExpression::escape(shown)), before).hasMatch());
    }

    void cleanup() { watcher_.setHostRegistered(true); }
};

QTEST_GUILESS_MAIN(TrayIntegrationTest)
#include "integration_tray.moc"

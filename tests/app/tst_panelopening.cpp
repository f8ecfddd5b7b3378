// How the panel opens in each kind of session, and what the first-run window, the settings and the tray say
// of it: one answer for all three.
#include "app/PanelOpeningTexts.h"
#include "hotkey/DesktopShortcutRoute.h"
#include "hotkey/PanelActivation.h"
#include "platform/ModifierBits.h"
#include "support/FakeDesktopKeyBinding.h"
#include "support/FakeDesktopShortcut.h"
#include "support/HotkeyHarness.h"

#include <QSignalSpy>
#include <QTest>

using namespace cv;
using namespace cv::testing;

namespace {

using Desktop = SessionKind::Desktop;
using Route = PanelOpening::Route;

// What the desktop's global-shortcut service does with our request.
enum class Portal { notAsked, fileInstalled, boundWithKey, boundWithoutKey, refused };

struct Session : HotkeyHarness {
    HotkeyService& hotkey = make();
    FakeDesktopKeyBinding gnome;
    FakeDesktopShortcut desktop;
    DesktopShortcutRoute route{desktop, hotkey};
    std::unique_ptr<PanelActivation> activation;

    Session(bool wayland, bool x11Display, Desktop kind, Portal portal) {
        gnome.available = kind == Desktop::gnome;
        accessibility.trusted = true;
        keyboard.refuse = !x11Display;
        hotkey.startMonitoring();
        activation = std::make_unique<PanelActivation>(
            SessionKind{wayland, x11Display, kind, QStringLiteral("cindervault toggle")}, hotkey, &gnome,
            &route);
        if (portal == Portal::fileInstalled) {
            desktop.installed = QStringLiteral("/usr/share/kglobalaccel/com.orrowen.Cindervault.desktop");
        }
        if (portal != Portal::notAsked) {
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral(".")));
            route.start();
        }
        if (portal == Portal::boundWithKey) {
            Q_EMIT desktop.bound(QStringLiteral("Ctrl+Alt+Space"));
        } else if (portal == Portal::boundWithoutKey) {
            Q_EMIT desktop.bound(QString());
        } else if (portal == Portal::refused) {
            Q_EMIT desktop.failed(QStringLiteral("the desktop portal has no global shortcuts"));
        }
    }
};

const QString doesWhat = QStringLiteral("Search and execute any menu item in the active app instantly.\n");
const QString x11Only = QStringLiteral("Double-tap Ctrl works in X11 applications only (under XWayland).");
const QString methodX11Only =
    QStringLiteral("The activation method below works in X11 applications only (under XWayland).");
const QString kdeSteps = QStringLiteral(
    "bind one in System Settings → Workspace → Shortcuts → Shortcuts → Add Command…, command “cindervault "
    "toggle”");
const QString otherSteps =
    QStringLiteral("bind the command “cindervault toggle” to a key in your desktop's keyboard settings");
const QString noKeyWarning = QStringLiteral("No key opens the panel — set one up");

}  // namespace

class PanelOpeningTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachSessionSaysHowThePanelOpens_data() {
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<bool>("x11Display");
        QTest::addColumn<Desktop>("desktop");
        QTest::addColumn<std::optional<QString>>("gnomeKey");
        QTest::addColumn<Portal>("portal");
        QTest::addColumn<Route>("route");
        QTest::addColumn<QString>("introduction");
        QTest::addColumn<QString>("settingsNote");  // empty: none shown
        QTest::addColumn<QString>("trayWarning");   // empty: none
        const std::optional<QString> noKey;
        const QString gnomeKey = QStringLiteral("Super+M");
        // Where no key opens the panel: the first-run window's start and the settings' note, with the steps
        // that bind one.
        const auto startBy = [](const QString& steps) {
            return doesWhat + QStringLiteral("To get started, ") + steps + u'.';
        };
        const auto noKeyNote = [](const QString& steps) {
            return QStringLiteral("No key opens the panel in this Wayland session: ") + steps + u'.';
        };

        QTest::newRow("X11: the gesture")
            << false << true << Desktop::other << noKey << Portal::refused << Route::gesture
            << doesWhat + QStringLiteral("Just double-tap Ctrl to get started.") << QString() << QString();
        // KDE's file binds the key on X11 too, but there the gesture is the way the program says.
        QTest::newRow("X11 KDE: the gesture")
            << false << true << Desktop::kde << noKey << Portal::fileInstalled << Route::gesture
            << doesWhat + QStringLiteral("Just double-tap Ctrl to get started.") << QString() << QString();
        QTest::newRow("Wayland GNOME, shortcut set up")
            << true << true << Desktop::gnome << std::optional(gnomeKey) << Portal::refused
            << Route::gnomeShortcut
            << doesWhat + QStringLiteral("Just press Super+M to get started.\n") + x11Only << methodX11Only
            << QString();
        QTest::newRow("Wayland GNOME, none set up")
            << true << true << Desktop::gnome << noKey << Portal::refused << Route::none
            << doesWhat + QStringLiteral("Set up a key below to get started.\n") + x11Only << methodX11Only
            << noKeyWarning;
        QTest::newRow("Wayland KDE, the installed file")
            << true << true << Desktop::kde << noKey << Portal::fileInstalled << Route::kdeShortcut
            << doesWhat + QStringLiteral("Just press Ctrl+Alt+Space to get started.\n") + x11Only
            << QStringLiteral(
                   "Ctrl+Alt+Space opens the panel: KDE's shortcut for Cindervault, which you can "
                   "change in System Settings → Workspace → Shortcuts → Shortcuts → Cindervault. ") +
                   methodX11Only
            << QString();
        QTest::newRow("Wayland KDE, bound through the portal")
            << true << true << Desktop::kde << noKey << Portal::boundWithKey << Route::portalShortcut
            << doesWhat + QStringLiteral("Just press Ctrl+Alt+Space to get started.\n") + x11Only
            << QStringLiteral("Ctrl+Alt+Space opens the panel: the desktop's shortcut for Cindervault. ") +
                   methodX11Only
            << QString();
        QTest::newRow("Wayland, the portal names no key")
            << true << true << Desktop::other << noKey << Portal::boundWithoutKey << Route::portalShortcut
            << doesWhat +
                   QStringLiteral(
                       "Just press the key you gave Cindervault in the desktop's shortcut settings "
                       "to get started.\n") +
                   x11Only
            << QStringLiteral(
                   "The key you gave Cindervault in the desktop's shortcut settings opens the "
                   "panel. ") +
                   methodX11Only
            << QString();
        QTest::newRow("Wayland KDE, no key") << true << true << Desktop::kde << noKey << Portal::refused
                                             << Route::none << startBy(kdeSteps) + u'\n' + x11Only
                                             << noKeyNote(kdeSteps) + u' ' + methodX11Only << noKeyWarning;
        // The package's file is there, but only KDE's daemon reads it.
        QTest::newRow("Wayland, another compositor")
            << true << true << Desktop::other << noKey << Portal::fileInstalled << Route::none
            << startBy(otherSteps) + u'\n' + x11Only << noKeyNote(otherSteps) + u' ' + methodX11Only
            << noKeyWarning;
        QTest::newRow("Wayland without XWayland")
            << true << false << Desktop::other << noKey << Portal::refused << Route::none
            << startBy(otherSteps) +
                   QStringLiteral(
                       "\nDouble-tap Ctrl does not work here: without XWayland no other application's keys "
                       "reach Cindervault.")
            << noKeyNote(otherSteps) +
                   QStringLiteral(
                       " The activation method below does not work here: without XWayland no other "
                       "application's keys reach Cindervault.")
            << noKeyWarning;
    }
    void eachSessionSaysHowThePanelOpens() {
        QFETCH(bool, wayland);
        QFETCH(bool, x11Display);
        QFETCH(Desktop, desktop);
        QFETCH(std::optional<QString>, gnomeKey);
        QFETCH(Portal, portal);
        QFETCH(Route, route);
        QFETCH(QString, introduction);
        QFETCH(QString, settingsNote);
        QFETCH(QString, trayWarning);
        Session s(wayland, x11Display, desktop, portal);
        s.gnome.bound = gnomeKey;
        const PanelOpening opening = s.activation->current();
        QCOMPARE(opening.route, route);
        QCOMPARE(firstRunIntroduction(opening), introduction);
        QCOMPARE(settingsSessionNote(opening).value_or(QString()), settingsNote);
        const std::optional<OpeningWarning> warning = trayOpeningWarning(opening);
        QCOMPARE(warning ? warning->text : QString(), trayWarning);
        if (warning) {
            QCOMPARE(warning->fix, OpeningWarning::Fix::settings);
        }
        QVERIFY(!firstRunIntroduction(opening).contains(QStringLiteral("Just double-tap")) || !wayland);
    }

    // The gesture's watch not running where an X display is there comes first, in either kind of session,
    // and says what keeps it: the accessibility permission where the key source needs it (and leads there);
    // else the session refused the watch, which the settings explain.
    void anInactiveWatchWarnsOfWhatKeepsIt_data() {
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<bool>("needsPermission");
        QTest::addColumn<QString>("text");
        QTest::addColumn<OpeningWarning::Fix>("fix");
        const QString permission = QStringLiteral("Hotkey inactive — turn on accessibility support");
        const QString refused = QStringLiteral("Hotkey inactive — the keyboard cannot be watched");
        QTest::newRow("X11, the permission missing")
            << false << true << permission << OpeningWarning::Fix::accessibilitySettings;
        QTest::newRow("Wayland, no key, the permission missing")
            << true << true << permission << OpeningWarning::Fix::accessibilitySettings;
        QTest::newRow("X11, refused") << false << false << refused << OpeningWarning::Fix::settings;
        QTest::newRow("Wayland, no key, refused")
            << true << false << refused << OpeningWarning::Fix::settings;
    }
    void anInactiveWatchWarnsOfWhatKeepsIt() {
        QFETCH(bool, wayland);
        QFETCH(bool, needsPermission);
        QFETCH(QString, text);
        QFETCH(OpeningWarning::Fix, fix);
        Session s(wayland, true, Desktop::other, Portal::refused);
        QSignalSpy changed(s.activation.get(), &PanelActivation::changed);
        s.keyboard.can.needsAccessibilityPermission = needsPermission;
        s.accessibility.trusted = false;
        s.keyboard.refuse = !needsPermission;
        s.hotkey.startMonitoring();
        QCOMPARE(changed.count(), 1);
        const std::optional<OpeningWarning> warning = trayOpeningWarning(s.activation->current());
        QVERIFY(warning);
        QCOMPARE(warning->text, text);
        QCOMPARE(warning->fix, fix);
    }

    // On KDE its daemon runs the toggle on the installed file's key, on X11 too: a custom shortcut of that
    // key leaves the press to it, or one press would open the panel and close it again. Elsewhere the same
    // shortcut is the gesture's.
    void aCustomShortcutOfKdesKeyLeavesThePressToKde_data() {
        QTest::addColumn<Desktop>("desktop");
        QTest::addColumn<Portal>("portal");
        QTest::addColumn<int>("activations");
        QTest::newRow("KDE, the installed file") << Desktop::kde << Portal::fileInstalled << 0;
        QTest::newRow("KDE, no file") << Desktop::kde << Portal::refused << 1;
        QTest::newRow("GNOME, the file installed") << Desktop::gnome << Portal::fileInstalled << 1;
    }
    void aCustomShortcutOfKdesKeyLeavesThePressToKde() {
        QFETCH(Desktop, desktop);
        QFETCH(Portal, portal);
        QFETCH(int, activations);
        Session s(false, true, desktop, portal);
        const quint64 ctrlAlt = ModifierFlag::command | ModifierFlag::option;
        s.hotkey.setCustomShortcut(CustomShortcut{0x31, ctrlAlt});
        s.hotkey.setMode(HotkeyMode::customShortcut);
        s.keyboard.keyDown(0x31, ctrlAlt);
        QCOMPARE(s.activationsAfterEvents(), activations);
        // Another key is the gesture's everywhere.
        s.hotkey.setCustomShortcut(CustomShortcut{0x31, ctrlAlt | ModifierFlag::shift});
        s.keyboard.keyDown(0x31, ctrlAlt | ModifierFlag::shift);
        QCOMPARE(s.activationsAfterEvents(), activations + 1);
    }

    // The answer follows the desktop: the portal's late answer on its own, GNOME's settings when asked again.
    void changesAreAnnounced() {
        Session s(true, true, Desktop::kde, Portal::notAsked);
        QSignalSpy changed(s.activation.get(), &PanelActivation::changed);
        s.route.start();
        QCOMPARE(s.activation->current().route, Route::none);
        QTest::ignoreMessage(QtInfoMsg, "the desktop bound the panel's key (Meta+K)");
        Q_EMIT s.desktop.bound(QStringLiteral("Meta+K"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(s.activation->current().key, QStringLiteral("Meta+K"));

        Session g(true, true, Desktop::gnome, Portal::refused);
        QSignalSpy gnomeChanged(g.activation.get(), &PanelActivation::changed);
        g.activation->refresh();
        QCOMPARE(gnomeChanged.count(), 0);  // nothing new
        g.gnome.bindDefault();
        g.activation->refresh();
        QCOMPARE(gnomeChanged.count(), 1);
        QCOMPARE(g.activation->current().route, Route::gnomeShortcut);
    }
};

QTEST_MAIN(PanelOpeningTest)
#include "tst_panelopening.moc"

// `cindervault toggle` in the Wayland session (Weston nested in Xvfb, with XWayland): a native Wayland GTK 3
// application in front, the resident on its own choice of Qt platform (XWayland's xcb), the toggle opening
// its panel over the application and closing it, and a query typed on the seat with Return running the item,
// whose dialog Weston then focuses.
#include "platform/linux/atspi/AtspiBus.h"
#include "platform/linux/atspi/AtspiFrontmost.h"
#include "platform/linux/xdg/JsonPreferenceStore.h"
#include "settings/PreferenceKeys.h"
#include "settings/Preferences.h"
#include "support/LaunchedApplication.h"
#include "support/ObservedResident.h"
#include "support/ShellOutput.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QRegularExpression>
#include <QTest>

#include <future>

using namespace cv;
using namespace cv::testing;

namespace {

// The name of the window the accessibility bus says is ACTIVE; empty when none. Asked from a thread of its
// own, as every blocking call of the bus.
QString activeWindowName() {
    return std::async(std::launch::async,
                      [] {
                          std::optional<QDBusConnection> bus =
                              atspi::AtspiBus::connection(QStringLiteral("test-active"));
                          const std::optional<atspi::ObjectRef> window =
                              bus ? atspi::activeWindow(*bus) : std::nullopt;
                          if (!window) {
                              return QString();
                          }
                          QDBusMessage get = QDBusMessage::createMethodCall(
                              window->service, window->path.path(), atspi::propertiesInterface,
                              QStringLiteral("Get"));
                          get << QStringLiteral("org.a11y.atspi.Accessible") << QStringLiteral("Name");
                          const QDBusMessage reply = bus->call(get, QDBus::Block, 2000);
                          return reply.arguments().isEmpty()
                                     ? QString()
                                     : reply.arguments().first().value<QDBusVariant>().variant().toString();
                      })
        .get();
}

// Keys typed on the seat: the Xvfb display that Weston runs in, not XWayland's.
void typeOnSeat(const QString& arguments) {
    shellOutput(QStringLiteral("DISPLAY=%1 xdotool %2")
                    .arg(qEnvironmentVariable("CINDERVAULT_HEADLESS_DISPLAY"), arguments));
}

bool toggle() {
    return LaunchedApplication::runToEnd(programUnderTest(), {QStringLiteral("toggle")});
}

}  // namespace

// Sets an environment variable of this process (unsets it for an empty value) for as long as it lives, so
// that the programs started meanwhile see it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)) {
        value.isEmpty() ? qunsetenv(name) : qputenv(name, value);
    }
    ~ScopedVariable() { old_.isEmpty() ? qunsetenv(name_) : qputenv(name_, old_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    QByteArray old_;
};

class WaylandToggleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(qEnvironmentVariableIsSet("WAYLAND_DISPLAY"),
                 "run inside the Wayland session (scripts/headless-session --wayland)");
        JsonPreferenceStore store;
        Preferences(store).writeBool(PreferenceKeys::hasLaunchedBefore, true);
    }

    // The resident chooses its Qt platform itself as on a desktop where nobody set one, or keeps the user's.
    void toggleOpensThePanelOverANativeApplicationAndReturnRunsTheItem_data() {
        QTest::addColumn<QByteArray>("display");     // the resident's DISPLAY; empty: no XWayland
        QTest::addColumn<QByteArray>("qtPlatform");  // the resident's QT_QPA_PLATFORM; empty: unset
        QTest::addColumn<QString>("choice");         // what it says it chose; empty: nothing
        QTest::addColumn<bool>("xwayland");          // whether the panel is an XWayland window
        const QByteArray xwayland = qgetenv("DISPLAY");
        QTest::newRow("own choice, XWayland")
            << xwayland << QByteArray() << "the panel uses Qt's xcb platform" << true;
        QTest::newRow("own choice, no XWayland")
            << QByteArray() << QByteArray() << "the panel uses Qt's wayland platform" << false;
        QTest::newRow("the user's choice") << xwayland << QByteArray("wayland") << QString() << false;
    }
    void toggleOpensThePanelOverANativeApplicationAndReturnRunsTheItem() {
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, qtPlatform);
        QFETCH(QString, choice);
        QFETCH(bool, xwayland);
        QProcessEnvironment native = QProcessEnvironment::systemEnvironment();
        native.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland"));
        LaunchedApplication editor(QStringLiteral("mousepad"), {}, native);
        QVERIFY(LaunchedApplication::waitFor(
            [] { return activeWindowName().endsWith(QStringLiteral("Mousepad")); }));
        const QRegularExpression panelShown(QStringLiteral("list painted: \\d+ rows for \"\""));
        std::unique_ptr<ObservedResident> started;
        {
            const ScopedVariable residentDisplay("DISPLAY", display);
            const ScopedVariable residentPlatform("QT_QPA_PLATFORM", qtPlatform);
            started = std::make_unique<ObservedResident>(true);
        }
        ObservedResident& resident = *started;
        QVERIFY(resident.waitToSay(QStringLiteral("cindervault.app: ready")));
        // A toggle before the workspace's first answer opens the panel for whatever is in front when it
        // reads; the checks below name the application, so they wait for that answer.
        QVERIFY(resident.learntInFront(editor.pid()));
        QCOMPARE(resident.lines()
                     .filter(QStringLiteral("the panel uses"))
                     .value(0)
                     .section(QStringLiteral(": "), 1),
                 choice.isEmpty() ? QString() : QStringLiteral("Wayland session: ") + choice);

        // Opened over the native window, closed by the next toggle: the third opens it again.
        for (int opening = 0; opening < 2; ++opening) {
            const qsizetype before = resident.lineCount();
            QVERIFY(toggle());
            QVERIFY(resident.panelOpenedFor(editor.pid(), before));
            QVERIFY(resident.waitForLine(panelShown, before).hasMatch());
            QCOMPARE(!visibleWindowsOf(resident.pid()).isEmpty(), xwayland);
            if (opening == 0) {
                QVERIFY(toggle());
            }
        }

        // The panel has the seat's keyboard: the query reaches it, and Return runs the item in the
        // application.
        const qsizetype before = resident.lineCount();
        typeOnSeat(QStringLiteral("type --delay 60 about"));
        QVERIFY(
            resident
                .waitForLine(QRegularExpression(QStringLiteral("list painted: 1 rows for \"about\"")), before)
                .hasMatch());
        typeOnSeat(QStringLiteral("key Return"));
        QVERIFY(LaunchedApplication::waitFor(
            [] { return activeWindowName() == QStringLiteral("About Mousepad"); }));
        QVERIFY(visibleWindowsOf(resident.pid()).isEmpty());
    }

    // Escape closes the panel and gives the seat's keyboard back to the application: what is typed next
    // edits its document (its title gains the unsaved mark), with no click.
    void escapeGivesTheKeyboardBack_data() {
        QTest::addColumn<QByteArray>("qtPlatform");  // the resident's QT_QPA_PLATFORM; empty: its own choice
        QTest::newRow("panel on XWayland") << QByteArray();
        QTest::newRow("panel as a native window") << QByteArray("wayland");
    }
    void escapeGivesTheKeyboardBack() {
        QFETCH(QByteArray, qtPlatform);
        QProcessEnvironment native = QProcessEnvironment::systemEnvironment();
        native.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland"));
        LaunchedApplication editor(QStringLiteral("mousepad"), {}, native);
        QVERIFY(LaunchedApplication::waitFor(
            [] { return activeWindowName().endsWith(QStringLiteral("Mousepad")); }));
        std::unique_ptr<ObservedResident> started;
        {
            const ScopedVariable residentPlatform("QT_QPA_PLATFORM", qtPlatform);
            started = std::make_unique<ObservedResident>(true);
        }
        ObservedResident& resident = *started;
        QVERIFY(resident.waitToSay(QStringLiteral("cindervault.app: ready")));
        QVERIFY(resident.learntInFront(editor.pid()));
        const qsizetype before = resident.lineCount();
        QVERIFY(toggle());
        QVERIFY(resident.waitForLine(QRegularExpression(QStringLiteral("list painted: \\d+ rows")), before)
                    .hasMatch());
        typeOnSeat(QStringLiteral("type --delay 60 ab"));
        QVERIFY(
            resident
                .waitForLine(QRegularExpression(QStringLiteral("list painted: \\d+ rows for \"ab\"")), before)
                .hasMatch());
        typeOnSeat(QStringLiteral("key Escape"));
        QVERIFY(LaunchedApplication::waitFor(
            [] { return activeWindowName().endsWith(QStringLiteral("Mousepad")); }));
        typeOnSeat(QStringLiteral("type --delay 60 zq"));
        QVERIFY2(LaunchedApplication::waitFor([] { return activeWindowName().startsWith(u'*'); }),
                 qPrintable(activeWindowName()));
    }
};

QTEST_MAIN(WaylandToggleTest)
#include "integration_wayland_toggle.moc"

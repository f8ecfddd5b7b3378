// The GTK menu source against our GtkApplication fixture in a private headless X11 session: what it reads
// (compared with what the fixture says it defines), through the command line too, what a press does, and
// that a press which opens a modal dialog leaves the application usable.
#include "menu/MenuItemPress.h"
#include "platform/linux/atspi/AtspiAccessibility.h"
#include "platform/linux/menumodel/GtkSessionBus.h"
#include "support/GtkMenuReads.h"
#include "support/LaunchedApplication.h"
#include "support/ProgramRun.h"
#include "support/ShellOutput.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace cv;
using namespace cv::testing;

namespace {

const QString fixturePath = QStringLiteral(CINDERVAULT_GTK_MODEL_FIXTURE_PATH);

// The fixture, with what it has printed so far.
class ModelFixture {
public:
    explicit ModelFixture(const QStringList& arguments = {},
                          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
        : app_(fixturePath, arguments, environment) {}

    pid_t pid() const { return app_.pid(); }
    // Waits until the fixture has printed `line`.
    bool waitForLine(const QString& line, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return LaunchedApplication::waitFor(
            [&] {
                output_ += QString::fromUtf8(app_.process().readAllStandardOutput());
                return output_.split(QLatin1Char('\n')).contains(line);
            },
            timeout);
    }
    QString output() {
        output_ += QString::fromUtf8(app_.process().readAllStandardOutput());
        return output_;
    }

private:
    LaunchedApplication app_;
    QString output_;
};

struct DefinedItem {
    QString line;  // as `cindervault menus` prints it
    bool check = false;
};

// What the fixture says it defines (its --describe), the truth a read is compared with.
QList<DefinedItem> definedItems() {
    QProcess describe;
    describe.start(fixturePath, {QStringLiteral("--describe")});
    describe.waitForFinished(10000);
    QList<DefinedItem> items;
    for (const QJsonValue& value : QJsonDocument::fromJson(describe.readAllStandardOutput()).array()) {
        const QJsonObject item = value.toObject();
        QStringList path;
        for (const QJsonValue& title : item.value(QStringLiteral("path")).toArray()) {
            path.append(title.toString());
        }
        const QJsonValue shortcut = item.value(QStringLiteral("shortcut"));
        items.append({listed(path, shortcut.isString() ? std::optional(shortcut.toString()) : std::nullopt,
                             item.value(QStringLiteral("enabled")).toBool()),
                      item.value(QStringLiteral("check")).toBool()});
    }
    return items;
}

QStringList lines(const QList<DefinedItem>& items) {
    QStringList result;
    for (const DefinedItem& item : items) {
        result.append(item.line);
    }
    return result;
}

// The titles of the check items in a tree.
void collectChecks(const QList<MenuNode>& nodes, QStringList& titles) {
    for (const MenuNode& node : nodes) {
        if (node.kind == MenuNode::Kind::CheckItem && node.visible) {
            titles.append(node.title);
        }
        collectChecks(node.children, titles);
    }
}

const MenuItem* itemAt(const QList<MenuItem>& items, const QString& pathKey) {
    for (const MenuItem& item : items) {
        if (item.pathKey() == pathKey) {
            return &item;
        }
    }
    return nullptr;
}

QProcessEnvironment withoutAccessibility() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    return environment;
}

}  // namespace

class GtkMenuModelIntegrationTest : public QObject {
    Q_OBJECT
private:
    X11GtkMenuWindows windows;
    GtkMenuModelSource source{x11GtkMenuLookup(windows)};
    AtspiAccessibility accessibility;

private Q_SLOTS:
    void readsWhatTheFixtureDefines_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("owns its id") << QStringList{};
        QTest::newRow("non-unique: no name of its own") << QStringList{QStringLiteral("--non-unique")};
    }
    void readsWhatTheFixtureDefines() {
        QFETCH(QStringList, arguments);
        ModelFixture fixture(arguments);
        QVERIFY(fixture.waitForLine(QStringLiteral("ready")));
        const QList<DefinedItem> defined = definedItems();
        QVERIFY(defined.size() > 10);
        QCOMPARE(listing(gtkMenuItems(source, fixture.pid())), lines(defined));

        const auto read = offMainThread([&] {
            return source.readMenuTree(RunningApplication{fixture.pid(), QStringLiteral("App"), {}});
        });
        QVERIFY(std::holds_alternative<MenuTree>(read));
        QStringList checks;
        collectChecks(std::get<MenuTree>(read).entries, checks);
        QStringList definedChecks;
        for (const DefinedItem& item : defined) {
            if (item.check) {
                definedChecks.append(item.line.section(QStringLiteral(" → "), -1));
            }
        }
        QCOMPARE(checks, definedChecks);
    }

    // An application menu comes first, under the application's name, as GTK shows it where the desktop
    // does not.
    void theApplicationMenuComesFirst() {
        ModelFixture fixture({QStringLiteral("--app-menu")});
        QVERIFY(fixture.waitForLine(QStringLiteral("ready")));
        const QStringList expected =
            QStringList{QStringLiteral("App → Preferences  Ctrl+,"), QStringLiteral("App → Quit  Ctrl+Q")} +
            lines(definedItems());
        QCOMPARE(listing(gtkMenuItems(source, fixture.pid())), expected);
    }

    // The fixture is not on the accessibility bus: what the command line lists comes from the model alone.
    void theCommandLineListsTheModel() {
        ModelFixture fixture({}, withoutAccessibility());
        QVERIFY(fixture.waitForLine(QStringLiteral("ready")));
        const ProgramRun run =
            runProgram(QStringLiteral(CINDERVAULT_CLI_PATH),
                       {QStringLiteral("menus"), QStringLiteral("--pid"), QString::number(fixture.pid())});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), lines(definedItems()));

        const ProgramRun press = runProgram(QStringLiteral(CINDERVAULT_CLI_PATH),
                                            {QStringLiteral("run"), QStringLiteral("File → Export → As HTML"),
                                             QStringLiteral("--pid"), QString::number(fixture.pid())});
        QCOMPARE(press.exitCode, 0);
        QVERIFY(fixture.waitForLine(QStringLiteral("activated export html")));
    }

    // A press runs the item's action with its target; a disabled item is not pressed.
    void aPressRunsTheItemsAction_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("effect");  // the line the fixture prints; empty: none
        QTest::newRow("plain") << "File → Save" << int(PressOutcome::Pressed) << "activated save";
        QTest::newRow("application action")
            << "Edit → Preferences" << int(PressOutcome::Pressed) << "activated preferences";
        QTest::newRow("target") << "File → Export → Legacy → As Text" << int(PressOutcome::Pressed)
                                << "activated export text";
        QTest::newRow("toggle") << "View → Show Toolbar" << int(PressOutcome::Pressed)
                                << "state toolbar true";
        QTest::newRow("radio") << "View → Large Icons" << int(PressOutcome::Pressed)
                               << "state icon-size \"large\"";
        QTest::newRow("disabled") << "Edit → Undo" << int(PressOutcome::Disabled) << "";
    }
    void aPressRunsTheItemsAction() {
        QFETCH(QString, item);
        QFETCH(int, outcome);
        QFETCH(QString, effect);
        ModelFixture fixture;
        QVERIFY(fixture.waitForLine(QStringLiteral("ready")));
        const QList<MenuItem> items = gtkMenuItems(source, fixture.pid());
        const MenuItem* found = itemAt(items, item);
        QVERIFY(found);
        QCOMPARE(int(offMainThread([&] { return pressMenuItemElement(*found, accessibility); })), outcome);
        if (!effect.isEmpty()) {
            QVERIFY2(fixture.waitForLine(effect), qPrintable(fixture.output()));
        }
        // Whatever ran, ran once; a refused press ran nothing.
        QVERIFY(LaunchedApplication::waitFor([&] {
            return gtkMenuItems(source, fixture.pid()).size() == items.size();  // and it answers still
        }));
        const QStringList printed = fixture.output().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(printed.size(), effect.isEmpty() ? 1 : 2);  // "ready" and the effect
    }

    // About opens a modal dialog in a nested main loop: GLib answers its Activate only once the dialog is
    // closed. The press returns at once; the dialog takes a real Escape; the application answers meanwhile
    // and after.
    void aPressThatOpensADialogLeavesTheApplicationUsable() {
        ModelFixture fixture;
        QVERIFY(fixture.waitForLine(QStringLiteral("ready")));
        const QList<MenuItem> items = gtkMenuItems(source, fixture.pid());
        const MenuItem* about = itemAt(items, QStringLiteral("Help → About"));
        QVERIFY(about);
        QElapsedTimer pressing;
        pressing.start();
        QCOMPARE(int(offMainThread([&] { return pressMenuItemElement(*about, accessibility); })),
                 int(PressOutcome::Pressed));
        QVERIFY2(pressing.elapsed() < 1000, qPrintable(QString::number(pressing.elapsed())));
        QVERIFY(fixture.waitForLine(QStringLiteral("activated about")));
        QString dialog;
        QVERIFY(LaunchedApplication::waitFor([&] {
            dialog = shellOutput(QStringLiteral("xdotool search --onlyvisible --name 'About the Fixture'"));
            return !dialog.isEmpty();
        }));
        QCOMPARE(gtkMenuItems(source, fixture.pid()).size(), items.size());  // answered while it is up
        // The window manager gives the new dialog the focus; the key goes wherever the focus is.
        QVERIFY(LaunchedApplication::waitFor(
            [&] { return shellOutput(QStringLiteral("xdotool getactivewindow")) == dialog; }));
        shellOutput(QStringLiteral("xdotool key Escape"));
        QVERIFY2(fixture.waitForLine(QStringLiteral("dialog closed")), qPrintable(fixture.output()));
        const MenuItem* save = itemAt(items, QStringLiteral("File → Save"));
        QVERIFY(save);
        QCOMPARE(int(offMainThread([&] { return pressMenuItemElement(*save, accessibility); })),
                 int(PressOutcome::Pressed));
        QVERIFY(fixture.waitForLine(QStringLiteral("activated save")));
    }

    // A window may name any bus connection: one that is not the application's process is never read.
    void aConnectionOfAnotherProcessIsNotRead() {
        ModelFixture fixture;
        QVERIFY(fixture.waitForLine(QStringLiteral("ready")));
        const std::optional<gtkmenu::GtkMenuAddress> real = offMainThread([&] {
            return source.addressOf(RunningApplication{fixture.pid(), {}, {}});
        });
        QVERIFY(real);
        LaunchedApplication other(QStringLiteral("sleep"), {QStringLiteral("60")});
        GtkMenuModelSource lying([&](pid_t) { return real; });
        const auto read = offMainThread([&] {
            return lying.readMenuTree(RunningApplication{other.pid(), QStringLiteral("sleep"), {}});
        });
        QVERIFY(std::holds_alternative<AXError>(read));
        QCOMPARE(int(std::get<AXError>(read)), int(AXError::NoValue));
    }

    // A model that never answers, or has no end, costs one bounded read and says so.
    void aBrokenModelCostsABoundedRead_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("Start never answered") << "silent";
        QTest::newRow("no end to its groups") << "endless";
    }
    void aBrokenModelCostsABoundedRead() {
        QFETCH(QString, mode);
        LaunchedApplication hostile(QStringLiteral(CINDERVAULT_GTK_MODEL_HOSTILE_PATH), {mode});
        QByteArray output;
        QVERIFY(LaunchedApplication::waitFor([&] {
            output += hostile.process().readAllStandardOutput();
            return output.endsWith('\n');
        }));
        const QString busName = QString::fromUtf8(output).section(QLatin1Char(' '), 1).trimmed();
        const gtkmenu::GtkMenuAddress address{
            busName, QStringLiteral("/menus/menubar"), {}, QStringLiteral("/app"), {}};
        GtkMenuModelSource::Limits limits;
        limits.callTimeout = std::chrono::milliseconds(1000);
        limits.readTime = std::chrono::milliseconds(3000);
        GtkMenuModelSource broken([&](pid_t) { return address; }, limits);
        QElapsedTimer reading;
        reading.start();
        const auto read = offMainThread([&] {
            return broken.readMenuTree(RunningApplication{hostile.pid(), QStringLiteral("Hostile"), {}});
        });
        QVERIFY2(reading.elapsed() < 3500, qPrintable(QString::number(reading.elapsed())));
        if (mode == QLatin1String("silent")) {
            QVERIFY(std::holds_alternative<AXError>(read));
            QCOMPARE(int(std::get<AXError>(read)), int(AXError::CannotComplete));
        } else {
            QVERIFY(std::holds_alternative<MenuTree>(read));
            const MenuTree& tree = std::get<MenuTree>(read);
            QVERIFY(tree.incomplete);
            const MenuTreeItems items =
                MenuTreeItems::of(tree, RunningApplication{hostile.pid(), {}, {}}, {});
            QCOMPARE(items.status,
                     MenuReadStatus::Partial);  // what was read is listed, and said to be partial
            QVERIFY(!items.items.isEmpty() && items.items.size() <= limits.maximumItems);
        }
    }
};

QTEST_GUILESS_MAIN(GtkMenuModelIntegrationTest)
#include "integration_gtkmenumodel.moc"

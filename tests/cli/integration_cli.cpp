// The command line against real applications in the headless session: the Qt fixture and a GTK 3
// application from Debian.
#include "support/LaunchedApplication.h"
#include "support/ProgramRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace cv::testing;

namespace {

using Result = ProgramRun;

Result cindervault(const QStringList& arguments) {
    return runProgram(QStringLiteral(CINDERVAULT_CLI_PATH), arguments);
}

QStringList lines(const QString& text) {
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// An application may register on the accessibility bus before its window shows: waits for the window.
void activateWindowOf(pid_t pid) {
    QProcess::execute(
        QStringLiteral("sh"),
        {QStringLiteral("-c"),
         QStringLiteral(
             "xdotool windowactivate --sync $(xdotool search --sync --onlyvisible --pid %1 | head -n 1)")
             .arg(pid)});
}

}  // namespace

class CliIntegrationTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir scratch;
    QString marker;
    std::unique_ptr<LaunchedApplication> fixture;

    bool registered(const QString& name) {
        return cindervault({QStringLiteral("menus"), QStringLiteral("--app"), name}).exitCode == 0;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(qEnvironmentVariableIsSet("CINDERVAULT_HEADLESS_DISPLAY"));
        marker = scratch.filePath(QStringLiteral("marker"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CINDERVAULT_FIXTURE_MARKER"), marker);
        fixture = std::make_unique<LaunchedApplication>(QStringLiteral(CINDERVAULT_FIXTURE_PATH),
                                                        QStringList{QStringLiteral("--marker-on-trigger")},
                                                        environment);
        QVERIFY(LaunchedApplication::waitFor([&] { return registered(QStringLiteral("cv_menu_fixture")); }));
    }

    void menusOfTheQtFixture() {
        const Result result = cindervault({"menus", "--app", "CV_MENU_FIXTURE"});  // names match in any case
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(lines(result.out), QStringList({
                                        "File → New  Ctrl+N",
                                        "File → Open…  Ctrl+O",
                                        "File → Export → PDF…  Ctrl+Shift+E",
                                        "File → Export → PNG",
                                        "File → Save As…  Ctrl+Shift+S",
                                        "File → Quit  Ctrl+Q",
                                        "Edit → Undo  Ctrl+Z",
                                        "Edit → Redo  Ctrl+Shift+Z",
                                        "Edit → Delete  Delete",
                                        "Edit → Disabled Item  (disabled)",
                                        "Edit → Mnemonic Only",  // its Alt+M is the mnemonic, not a shortcut
                                        "View → Show Toolbar",
                                        "View → Small",
                                        "View → Large",
                                        "View → Refresh  F5",
                                        "View → Full Screen  Ctrl+Shift+F11",
                                        "Tools → Write Marker",
                                    }));
    }

    void menusAsJson() {
        const Result result = cindervault({"menus", "--pid", QString::number(fixture->pid()), "--json"});
        QCOMPARE(result.exitCode, 0);
        const QJsonArray items = QJsonDocument::fromJson(result.out.toUtf8()).array();
        QCOMPARE(items.size(), 17);
        const QJsonObject pdf = items.at(2).toObject();
        QCOMPARE(pdf.value("title").toString(), QStringLiteral("PDF…"));
        QCOMPARE(pdf.value("path").toArray(), QJsonArray({"File", "Export", "PDF…"}));
        QCOMPARE(pdf.value("shortcut").toString(), QStringLiteral("Ctrl+Shift+E"));
        QCOMPARE(pdf.value("enabled").toBool(), true);
        QCOMPARE(pdf.value("app").toString(), QStringLiteral("cv_menu_fixture"));
        QVERIFY(items.at(3).toObject().value("shortcut").isNull());
        QCOMPARE(items.at(9).toObject().value("enabled").toBool(), false);
        QVERIFY(!pdf.contains("score"));
    }

    void runPressesTheItemAndCountsIt() {
        const Result before = cindervault({"search", "write", "--app", "cv_menu_fixture"});
        QCOMPARE(lines(before.out).value(0).simplified(), QStringLiteral("106 Tools → Write Marker"));

        QCOMPARE(cindervault({"run", "Tools > Write Marker", "--app", "cv_menu_fixture"}).exitCode, 0);
        QVERIFY(LaunchedApplication::waitFor([&] { return QFile::exists(marker); }));
        QFile file(marker);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()).trimmed(), QStringLiteral("Write Marker"));

        // The run was counted for this application: the item climbs by five.
        const Result after = cindervault({"search", "write", "--app", "cv_menu_fixture", "--json"});
        QCOMPARE(QJsonDocument::fromJson(after.out.toUtf8()).array().at(0).toObject().value("score").toInt(),
                 111);
    }

    void runOfADisabledOrMissingItem() {
        const Result disabled = cindervault({"run", "Edit → Disabled Item", "--app", "cv_menu_fixture"});
        QCOMPARE(disabled.exitCode, 1);
        QVERIFY(disabled.err.contains("disabled"));
        const Result missing = cindervault({"run", "Edit → Nothing", "--app", "cv_menu_fixture"});
        QCOMPARE(missing.exitCode, 1);
        QCOMPARE(lines(missing.err).size(), 1);
    }

    void searchRanksWithScoresAndLimit() {
        const Result result = cindervault({"search", "sa", "--app", "cv_menu_fixture", "--limit", "2"});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(lines(result.out).size(), 2);
        QCOMPARE(lines(result.out).value(0).simplified(), QStringLiteral("58 File → Save As… Ctrl+Shift+S"));
    }

    void frontmostApplicationByDefault() {
        LaunchedApplication galculator(QStringLiteral("galculator"));
        QVERIFY(LaunchedApplication::waitFor([&] { return registered(QStringLiteral("galculator")); }));
        activateWindowOf(galculator.pid());
        QVERIFY(LaunchedApplication::waitFor(
            [&] { return cindervault({"menus"}).out.startsWith(QStringLiteral("File → Quit  Ctrl+Q")); }));
        activateWindowOf(fixture->pid());
        QVERIFY(LaunchedApplication::waitFor(
            [&] { return cindervault({"menus"}).out.startsWith(QStringLiteral("File → New  Ctrl+N")); }));
        const Result json = cindervault({"menus", "--json", "--app", "galculator"});
        QCOMPARE(
            QJsonDocument::fromJson(json.out.toUtf8()).array().at(0).toObject().value("bundleId").toString(),
            QStringLiteral("Galculator"));
    }

    void failuresHaveTheirExitStatus_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("no such application") << QStringList{"menus", "--app", "nothing-here"} << 3;
        QTest::newRow("no such process") << QStringList{"menus", "--pid", "999999"} << 3;
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << 64;
        QTest::newRow("search without query") << QStringList{"search"} << 64;
        QTest::newRow("both targets") << QStringList{"menus", "--app", "a", "--pid", "1"} << 64;
        QTest::newRow("bad pid") << QStringList{"menus", "--pid", "x"} << 64;
        QTest::newRow("help") << QStringList{"--help"} << 0;
        QTest::newRow("version") << QStringList{"--version"} << 0;
    }
    void failuresHaveTheirExitStatus() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        const Result result = cindervault(arguments);
        QCOMPARE(result.exitCode, exitCode);
        if (exitCode != 0) {
            QVERIFY(result.out.isEmpty());
            QVERIFY(!result.err.isEmpty());
        }
    }

    void accessibilityUnavailable() {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent"));
        environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(CINDERVAULT_CLI_PATH), {QStringLiteral("menus")});
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 2);
        QCOMPARE(lines(QString::fromUtf8(process.readAllStandardError())).size(), 1);
    }
};

QTEST_GUILESS_MAIN(CliIntegrationTest)
#include "integration_cli.moc"

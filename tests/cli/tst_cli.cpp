#include "cli/CliOptions.h"
#include "cli/MenuItemFormat.h"
#include "support/MenuItems.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace cv;
using namespace cv::cli;

class CliTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parses_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");  // empty: parses
        QTest::newRow("nothing: resident") << QStringList{} << "";
        QTest::newRow("menus") << QStringList{"menus"} << "";
        QTest::newRow("menus app json") << QStringList{"menus", "--app", "Editor", "--json"} << "";
        QTest::newRow("search limit") << QStringList{"search", "sav", "--limit", "3", "--pid", "42"} << "";
        QTest::newRow("run path") << QStringList{"run", "File → Save"} << "";
        QTest::newRow("doctor") << QStringList{"doctor"} << "";
        QTest::newRow("toggle") << QStringList{"toggle"} << "";
        QTest::newRow("toggle takes none") << QStringList{"toggle", "x"} << "toggle takes no argument";
        QTest::newRow("toggle with app")
            << QStringList{"toggle", "--app", "x"} << "toggle takes no --app or --pid";
        QTest::newRow("json on toggle") << QStringList{"toggle", "--json"} << "toggle takes no --json";
        QTest::newRow("unknown command") << QStringList{"frob"} << "unknown command frob";
        QTest::newRow("unknown option") << QStringList{"menus", "--fast"} << "unknown option --fast";
        QTest::newRow("search needs query") << QStringList{"search"} << "search needs one argument";
        QTest::newRow("menus takes none") << QStringList{"menus", "x"} << "menus takes no argument";
        QTest::newRow("two queries") << QStringList{"search", "a", "b"} << "search needs one argument";
        QTest::newRow("app and pid") << QStringList{"menus", "--app", "a", "--pid", "1"}
                                     << "give --app or --pid, not both";
        // Each of these is refused rather than read as some other process.
        for (const char* pid : {"0", "-1", "2147483648", "4294978917", "-4294967295", "99999999999999999999",
                                "12x", "0x10", "1.5", "", "pid"}) {
            QTest::addRow("pid '%s'", pid)
                << QStringList{"menus", "--pid", pid} << "--pid needs a process id";
        }
        QTest::newRow("pid missing value") << QStringList{"menus", "--pid"} << "--pid needs a process id";
        QTest::newRow("app missing value")
            << QStringList{"menus", "--app"} << "--app needs an application name";
        QTest::newRow("limit on menus") << QStringList{"menus", "--limit", "2"} << "--limit goes with search";
        QTest::newRow("doctor with app")
            << QStringList{"doctor", "--app", "x"} << "doctor takes no --app or --pid";
        QTest::newRow("json on run") << QStringList{"run", "A → B", "--json"} << "run takes no --json";
        QTest::newRow("option without command") << QStringList{"--json"} << "options need a command";
        QTest::newRow("values after =") << QStringList{"search", "--pid=42", "--limit=3", "sav"} << "";
        QTest::newRow("empty value after =")
            << QStringList{"menus", "--app="} << "--app needs an application name";
        QTest::newRow("unknown short option") << QStringList{"search", "-x"} << "unknown option -x";
        QTest::newRow("after --, a dash is text") << QStringList{"search", "--", "-x"} << "";
        QTest::newRow("a command after --") << QStringList{"--", "menus"} << "";
    }
    void parses() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        const auto parsed = parseOptions(arguments);
        if (error.isEmpty()) {
            QVERIFY(std::holds_alternative<Options>(parsed));
        } else {
            QVERIFY(std::holds_alternative<UsageError>(parsed));
            QCOMPARE(std::get<UsageError>(parsed).message, error);
        }
    }

    void optionValues() {
        const Options options =
            std::get<Options>(parseOptions({"search", "exp", "--pid", "42", "--limit", "3", "--json"}));
        QCOMPARE(options.command, Command::Search);
        QCOMPARE(options.argument, QStringLiteral("exp"));
        QCOMPARE(options.pid, pid_t(42));
        QCOMPARE(options.limit, 3);
        QVERIFY(options.json);
        QCOMPARE(std::get<Options>(parseOptions({"menus", "--pid", "2147483647"})).pid, pid_t(2147483647));
        QCOMPARE(std::get<Options>(parseOptions({"--help", "frob"})).command, Command::Help);
        QCOMPARE(std::get<Options>(parseOptions({"menus", "--app=Text Editor"})).appName,
                 QStringLiteral("Text Editor"));
        QCOMPARE(std::get<Options>(parseOptions({"search", "--", "--json"})).argument,
                 QStringLiteral("--json"));
        QVERIFY(!std::get<Options>(parseOptions({"search", "--", "--json"})).json);
    }

    void lineAndJsonForms() {
        MenuItem pdf =
            testing::makeItem("File → Export → PDF…", std::nullopt, QStringLiteral("Ctrl+Shift+E"));
        MenuItem png = testing::makeItem("File → Export → PNG");
        png.isEnabled = false;
        QCOMPARE(formatLines({{&pdf, std::nullopt}, {&png, std::nullopt}}),
                 QStringLiteral("File → Export → PDF…  Ctrl+Shift+E\nFile → Export → PNG  (disabled)\n"));
        QCOMPARE(formatLines({{&pdf, 74}}), QStringLiteral("    74  File → Export → PDF…  Ctrl+Shift+E\n"));
        const QJsonArray json =
            QJsonDocument::fromJson(formatJson({{&pdf, 74}, {&png, std::nullopt}})).array();
        QCOMPARE(json.at(0).toObject(), QJsonObject({{"title", "PDF…"},
                                                     {"path", QJsonArray{"File", "Export", "PDF…"}},
                                                     {"shortcut", "Ctrl+Shift+E"},
                                                     {"enabled", true},
                                                     {"app", "Editor"},
                                                     {"bundleId", QJsonValue::Null},
                                                     {"score", 74}}));
        QVERIFY(json.at(1).toObject().value("shortcut").isNull());
        QCOMPARE(json.at(1).toObject().value("bundleId").toString(), QStringLiteral("org.editor"));
    }

    void typedPathsNameTheirItem() {
        QCOMPARE(normalizedPathKey("File > Export>PDF…"), QStringLiteral("File → Export → PDF…"));
        QCOMPARE(normalizedPathKey(" File → Save "), QStringLiteral("File → Save"));
    }
};

QTEST_GUILESS_MAIN(CliTest)
#include "tst_cli.moc"

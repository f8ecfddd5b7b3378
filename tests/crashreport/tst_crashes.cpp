// Real crashes and hangs of a program of ours, stripped as shipped: each fatal signal leaves a record that
// the next start sends as one fatal event, a main thread kept from its event loop is reported once; both read
// back by scripts/symbolicate to the function that crashed or kept it, inlined frames too, through the split
// debug file found by build id (in a folder, or from debuginfod). A busy or idle loop is no hang.
#include "CrashReportFixture.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

using namespace cv;
using namespace cv::testing;

namespace {

const QString helperName = QStringLiteral("cv_crash_report_helper");

// The environment scripts/symbolicate runs in: no debuginfod unless a test gives one.
QProcessEnvironment symbolicateEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DEBUGINFOD_URLS"));
    return environment;
}

// The report read back as a maintainer reads it, with the helper's split debug file found by its build id in
// the folder the build keeps it in.
SymbolicatedStack symbolicated(const QString& report) {
    return SymbolicatedStack::of(
        report, {QStringLiteral("--debug-dir"), QStringLiteral(CINDERVAULT_CRASH_REPORT_HELPER_DEBUG_ROOT)},
        symbolicateEnvironment());
}

// The event as the service stores it, in a file of the fixture's state folder.
QString storedEvent(const CrashReportFixture& fixture, const QJsonObject& event) {
    const QString path = fixture.stateFolder() + QStringLiteral("/event.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(event).toJson()) < 0) {
        return {};
    }
    return path;
}

// The stack names `function` among the helper's frames, and `crashBy`, which called it, further out.
// `faulted`: `function` is the innermost frame of all, or the function `inlined` was inlined into.
void verifyCrashStack(const SymbolicatedStack& stack, const QString& function, bool faulted,
                      const QString& inlined) {
    QCOMPARE(stack.exitCode, 0);
    const QStringList functions = stack.functionsIn(helperName);
    QVERIFY2(functions.contains(function), qPrintable(stack.describe()));
    QVERIFY2(functions.lastIndexOf(QStringLiteral("crashBy")) > functions.indexOf(function),
             qPrintable(stack.describe()));
    const qsizetype innermost = inlined.isEmpty() ? 0 : 1;
    if (!inlined.isEmpty()) {
        QVERIFY2(stack.frames.first().function == inlined && stack.frames.first().inlined,
                 qPrintable(stack.describe()));
    }
    if (faulted) {
        QVERIFY2(stack.frames.size() > innermost && stack.frames[innermost].function == function &&
                     !stack.frames[innermost].inlined,
                 qPrintable(stack.describe()));
    }
}

void verifyNothingPersonal(const CrashReportFixture& fixture) {
    for (const auto& request : fixture.server.requests()) {
        QVERIFY2(!request.body.contains(fixture.home().toUtf8()), "a report names the home folder");
    }
    for (const QJsonObject& event : fixture.events()) {
        QVERIFY(!event.contains(QStringLiteral("user")));
        QVERIFY(!event.contains(QStringLiteral("server_name")));
    }
}

}  // namespace

class CrashesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The helper is what users run: no debug information nor symbol table of its own, only the link to its
    // split debug file.
    void initTestCase() {
        QProcess readelf;
        readelf.start(QStringLiteral("eu-readelf"),
                      {QStringLiteral("-S"), QStringLiteral(CINDERVAULT_CRASH_REPORT_HELPER)});
        QVERIFY(readelf.waitForFinished());
        const QByteArray sections = readelf.readAllStandardOutput();
        QVERIFY2(sections.contains(".gnu_debuglink"), sections.constData());
        QVERIFY2(!sections.contains(".debug_info") && !sections.contains(".symtab"), sections.constData());
    }

    void crashIsReportedOnceAtTheNextStart_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("function");
        QTest::addColumn<bool>(
            "faulted");  // the crash is the function's own instruction, its innermost frame
        QTest::addColumn<QString>("inlined");  // the function inlined into it that faulted
        QTest::newRow("SIGSEGV") << "SIGSEGV"
                                 << "SIGSEGV"
                                 << "crashBySegmentationFault" << true << "storeThrough";
        QTest::newRow("SIGBUS") << "SIGBUS"
                                << "SIGBUS"
                                << "crashByBusError" << true << "";
        QTest::newRow("SIGILL") << "SIGILL"
                                << "SIGILL"
                                << "crashByIllegalInstruction" << true << "";
        QTest::newRow("SIGFPE") << "SIGFPE"
                                << "SIGFPE"
                                << "crashByDivisionByZero" << true << "";
        QTest::newRow("SIGABRT") << "SIGABRT"
                                 << "SIGABRT"
                                 << "crashByAbort" << false << "";
        QTest::newRow("std::terminate") << "terminate"
                                        << "SIGABRT"
                                        << "crashByUncaughtException" << false << "";
    }
    void crashIsReportedOnceAtTheNextStart() {
        QFETCH(QString, how);
        QFETCH(QString, type);
        QFETCH(QString, function);
        QFETCH(bool, faulted);
        QFETCH(QString, inlined);
        CrashReportFixture fixture;
        const CrashReportFixture::Run crash = fixture.run({QStringLiteral("crash"), how});
        QVERIFY2(crash.crashed(), crash.standardError.constData());
#ifndef __SANITIZE_ADDRESS__
        QCOMPARE(crash.status, QProcess::CrashExit);  // it still dies of its signal
#endif
        const QStringList records = fixture.filesIn(fixture.crashFolder()).filter(QStringLiteral(".crash"));
        QCOMPARE(records.size(), 1);
        QVERIFY(fixture.server.requests().isEmpty());
        verifyCrashStack(symbolicated(fixture.crashFolder() + QLatin1Char('/') + records[0]), function,
                         faulted, inlined);

        QCOMPARE(fixture.run({QStringLiteral("send")}).exitCode, 0);
        QCOMPARE(fixture.events().size(), 1);
        const QJsonObject event = fixture.events()[0];
        QCOMPARE(event.value(QStringLiteral("level")).toString(), QStringLiteral("fatal"));
        QCOMPARE(event.value(QStringLiteral("release")).toString(), QStringLiteral("cindervault@1.4.2+57"));
        const QJsonObject exception = firstException(event);
        QCOMPARE(exception.value(QStringLiteral("type")).toString(), type);
        QCOMPARE(exception.value(QStringLiteral("mechanism")).toObject().value(QStringLiteral("handled")),
                 false);
        const QJsonArray images =
            event.value(QStringLiteral("debug_meta")).toObject().value(QStringLiteral("images")).toArray();
        QVERIFY(images.size() > 3);
        for (const auto image : images) {
            QVERIFY(image.toObject()
                        .value(QStringLiteral("image_addr"))
                        .toString()
                        .startsWith(QStringLiteral("0x")));
        }
        QCOMPARE(images[0].toObject().value(QStringLiteral("code_file")).toString(),
                 QStringLiteral("~/tests/cv_crash_report_helper"));
        QVERIFY(!images[0].toObject().value(QStringLiteral("debug_id")).toString().isEmpty());
        verifyCrashStack(symbolicated(storedEvent(fixture, event)), function, faulted, inlined);
        verifyNothingPersonal(fixture);
        QVERIFY(fixture.filesIn(fixture.crashFolder()).filter(QStringLiteral(".crash")).isEmpty());

        QCOMPARE(fixture.run({QStringLiteral("send")}).exitCode, 0);
        QCOMPARE(fixture.server.requests().size(), 1);
    }

    void hangIsReportedOnceWithTheFunctionThatBlocks() {
        CrashReportFixture fixture;
        QCOMPARE(fixture.run({QStringLiteral("hang")}).exitCode, 0);
        QCOMPARE(fixture.events().size(), 1);
        const QJsonObject event = fixture.events()[0];
        const QJsonObject exception = firstException(event);
        QCOMPARE(exception.value(QStringLiteral("type")).toString(), QStringLiteral("App Hanging"));
        const QJsonObject mechanism = exception.value(QStringLiteral("mechanism")).toObject();
        QCOMPARE(mechanism.value(QStringLiteral("type")).toString(), QStringLiteral("AppHang"));
        QCOMPARE(mechanism.value(QStringLiteral("handled")), true);
        const SymbolicatedStack stack = symbolicated(storedEvent(fixture, event));
        QVERIFY2(stack.functionsIn(helperName).contains(QStringLiteral("blockMainThread")),
                 qPrintable(stack.describe()));
        verifyNothingPersonal(fixture);
    }

    // Without a folder of debug files, the debug file comes from debuginfod by the report's build id
    // (GET /buildid/ID/debuginfo), and a module the server does not know is read without one.
    void reportIsReadWithDebugFilesFromDebuginfod() {
        CrashReportFixture fixture;
        QVERIFY(fixture.run({QStringLiteral("crash"), QStringLiteral("SIGSEGV")}).crashed());
        QCOMPARE(fixture.run({QStringLiteral("send")}).exitCode, 0);
        QCOMPARE(fixture.events().size(), 1);
        const QJsonObject event = fixture.events()[0];
        const QString buildId = event.value(QStringLiteral("debug_meta"))
                                    .toObject()
                                    .value(QStringLiteral("images"))
                                    .toArray()[0]
                                    .toObject()
                                    .value(QStringLiteral("code_id"))
                                    .toString();
        QFile debugFile(
            QStringLiteral(CINDERVAULT_CRASH_REPORT_HELPER_DEBUG_ROOT "/usr/lib/debug/.build-id/") +
            buildId.left(2) + QLatin1Char('/') + buildId.mid(2) + QStringLiteral(".debug"));
        QVERIFY2(debugFile.open(QIODevice::ReadOnly), qPrintable(debugFile.fileName()));
        LoopbackHttpServer debuginfod;
        debuginfod.setDefaultAnswer({404, QByteArrayLiteral("not found")});
        const QString path = QStringLiteral("/buildid/%1/debuginfo").arg(buildId);
        debuginfod.setAnswer(path, {200, debugFile.readAll()});

        QTemporaryDir cache;
        QProcessEnvironment environment = symbolicateEnvironment();
        environment.insert(QStringLiteral("DEBUGINFOD_URLS"), debuginfod.url({}).toString());
        environment.insert(QStringLiteral("DEBUGINFOD_CACHE_PATH"), cache.path());
        const SymbolicatedStack stack = SymbolicatedStack::of(storedEvent(fixture, event), {}, environment);
        QCOMPARE(stack.exitCode, 0);
        QVERIFY2(std::any_of(debuginfod.requests().cbegin(), debuginfod.requests().cend(),
                             [&](const auto& request) { return request.path == path; }),
                 qPrintable(stack.describe()));
        QVERIFY2(stack.functionsIn(helperName).contains(QStringLiteral("crashBySegmentationFault")),
                 qPrintable(stack.describe()));
    }

    void busyOrIdleLoopIsNoHang_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("busy but answering") << "busy";
        QTest::newRow("idle") << "idle";
    }
    void busyOrIdleLoopIsNoHang() {
        QFETCH(QString, mode);
        CrashReportFixture fixture;
        QCOMPARE(fixture.run({mode}).exitCode, 0);
        QVERIFY(fixture.server.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(CrashesTest)
#include "tst_crashes.moc"

// Real crashes and hangs of a program of ours: each fatal signal leaves a record that the next start sends as
// one fatal event the service can symbolicate, and a main thread kept from its event loop is reported once,
// with the function that kept it; a busy or idle loop is no hang.
#include "CrashReportFixture.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace cv;
using namespace cv::testing;

namespace {

// The functions of the helper's own frames, read from its debug information as scripts/symbolicate does.
QStringList helperFunctions(const QJsonObject& event, const QString& home) {
    QJsonObject helper;
    for (const auto image :
         event.value(QStringLiteral("debug_meta")).toObject().value(QStringLiteral("images")).toArray()) {
        if (image.toObject()
                .value(QStringLiteral("code_file"))
                .toString()
                .endsWith(QStringLiteral("/cv_crash_report_helper"))) {
            helper = image.toObject();
        }
    }
    bool ok = false;
    const quint64 start = helper.value(QStringLiteral("image_addr")).toString().toULongLong(&ok, 16);
    const quint64 size = quint64(helper.value(QStringLiteral("image_size")).toInteger());
    QStringList offsets;
    const QJsonArray frames = firstException(event)
                                  .value(QStringLiteral("stacktrace"))
                                  .toObject()
                                  .value(QStringLiteral("frames"))
                                  .toArray();
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const quint64 address =
            frames[i].toObject().value(QStringLiteral("instruction_addr")).toString().toULongLong(&ok, 16);
        if (ok && address >= start && address < start + size) {
            // A return address points after its call; the innermost frame is the instruction itself.
            offsets << QStringLiteral("0x") +
                           QString::number(address - start - (i + 1 < frames.size() ? 1 : 0), 16);
        }
    }
    if (offsets.isEmpty()) {
        return {};
    }
    QProcess addr2line;
    const QString file = helper.value(QStringLiteral("code_file"))
                             .toString()
                             .replace(QRegularExpression(QStringLiteral("^~")), home);
    addr2line.start(QStringLiteral("eu-addr2line"),
                    QStringList{QStringLiteral("-f"), QStringLiteral("-i"), QStringLiteral("-C"),
                                QStringLiteral("-e"), file} +
                        offsets);
    addr2line.waitForFinished();
    QStringList functions;
    const QStringList lines = QString::fromUtf8(addr2line.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {  // a function's line, then its source line
        functions << lines[i].section(QLatin1Char('('), 0, 0).trimmed();
    }
    return functions;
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
    void crashIsReportedOnceAtTheNextStart_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("function");
        QTest::addColumn<bool>(
            "faulted");  // the crash is the function's own instruction, its innermost frame
        QTest::newRow("SIGSEGV") << "SIGSEGV"
                                 << "SIGSEGV"
                                 << "crashBySegmentationFault" << true;
        QTest::newRow("SIGBUS") << "SIGBUS"
                                << "SIGBUS"
                                << "crashByBusError" << true;
        QTest::newRow("SIGILL") << "SIGILL"
                                << "SIGILL"
                                << "crashByIllegalInstruction" << true;
        QTest::newRow("SIGFPE") << "SIGFPE"
                                << "SIGFPE"
                                << "crashByDivisionByZero" << true;
        QTest::newRow("SIGABRT") << "SIGABRT"
                                 << "SIGABRT"
                                 << "crashByAbort" << false;
        QTest::newRow("std::terminate") << "terminate"
                                        << "SIGABRT"
                                        << "crashByUncaughtException" << false;
    }
    void crashIsReportedOnceAtTheNextStart() {
        QFETCH(QString, how);
        QFETCH(QString, type);
        QFETCH(QString, function);
        QFETCH(bool, faulted);
        CrashReportFixture fixture;
        const CrashReportFixture::Run crash = fixture.run({QStringLiteral("crash"), how});
        QVERIFY2(crash.crashed(), crash.standardError.constData());
#ifndef __SANITIZE_ADDRESS__
        QCOMPARE(crash.status, QProcess::CrashExit);  // it still dies of its signal
#endif
        QCOMPARE(fixture.filesIn(fixture.crashFolder()).filter(QStringLiteral(".crash")).size(), 1);
        QVERIFY(fixture.server.requests().isEmpty());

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
        const QStringList functions = helperFunctions(event, fixture.home());
        QVERIFY2(functions.contains(function), qPrintable(functions.join(QLatin1Char(' '))));
        if (faulted) {
            QCOMPARE(functions.last(), function);
        }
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
        const QStringList functions = helperFunctions(event, fixture.home());
        QVERIFY2(functions.contains(QStringLiteral("blockMainThread")),
                 qPrintable(functions.join(QLatin1Char(' '))));
        verifyNothingPersonal(fixture);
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

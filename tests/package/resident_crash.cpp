// The installed package's resident, crashed as it would crash for a user: killed with SIGSEGV and with
// SIGABRT while it waits in its event loop, it leaves a crash record; the next opted-in start sends one event
// to the service; scripts/symbolicate reads that event's stack back, with the debug files of the installed
// cindervault-dbgsym alone, to the functions of the resident's main loop.
// Run by install_and_purge.sh in the headless session against the installed program
// (CINDERVAULT_PROGRAM_UNDER_TEST), built with a service key on loopback at
// CINDERVAULT_TEST_CRASH_REPORT_PORT.
#include "crashreport/EnvelopeReader.h"
#include "platform/linux/xdg/JsonPreferenceStore.h"
#include "settings/PreferenceKeys.h"
#include "settings/Preferences.h"
#include "support/LoopbackHttpServer.h"
#include "support/ObservedResident.h"
#include "support/SymbolicatedStack.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>

using namespace cv;
using namespace cv::testing;

namespace {

QString crashFolder() {
    const QString state =
        qEnvironmentVariable("XDG_STATE_HOME", QDir::homePath() + QStringLiteral("/.local/state"));
    return state + QStringLiteral("/cindervault/crashes");
}

QStringList crashRecords() {
    return QDir(crashFolder()).entryList({QStringLiteral("*.crash")}, QDir::Files);
}

// Stops the resident as the desktop does at logout, and waits for it to end.
bool quitInOrder(ObservedResident& resident) {
    ::kill(resident.pid(), SIGTERM);
    return QTest::qWaitFor([&] { return !resident.isRunning(); }, 15'000) &&
           resident.process().exitStatus() == QProcess::NormalExit && resident.process().exitCode() == 0;
}

}  // namespace

class ResidentCrashTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // A crash of the resident dumps no core into the test's folder.
        const rlimit noCore{0, 0};
        QCOMPARE(::setrlimit(RLIMIT_CORE, &noCore), 0);
        JsonPreferenceStore store;
        Preferences preferences(store);
        preferences.writeBool(PreferenceKeys::hasLaunchedBefore, true);  // no onboarding window
        preferences.writeBool(PreferenceKeys::analyticsEnabled, true);
    }

    void crashIsReportedAndReadBackToTheMainLoop_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("type");
        QTest::newRow("SIGSEGV") << int(SIGSEGV) << "SIGSEGV";
        QTest::newRow("SIGABRT") << int(SIGABRT) << "SIGABRT";
    }
    void crashIsReportedAndReadBackToTheMainLoop() {
        QFETCH(int, signal);
        QFETCH(QString, type);
        bool portGiven = false;
        const quint16 port =
            quint16(qEnvironmentVariableIntValue("CINDERVAULT_TEST_CRASH_REPORT_PORT", &portGiven));
        QVERIFY2(portGiven, "CINDERVAULT_TEST_CRASH_REPORT_PORT is not set");
        LoopbackHttpServer service(port);
        QVERIFY2(service.isListening(), "the service key's port is taken");

        {
            ObservedResident resident;
            QVERIFY(resident.waitToSay(QStringLiteral("cindervault.app: ready")));
            QCOMPARE(::kill(resident.pid(), signal), 0);
            QVERIFY(QTest::qWaitFor([&] { return !resident.isRunning(); }, 15'000));
            QCOMPARE(resident.process().exitStatus(), QProcess::CrashExit);
        }
        QCOMPARE(crashRecords().size(), 1);
        QVERIFY(service.requests().isEmpty());

        {
            ObservedResident resident;
            QVERIFY(resident.waitToSay(QStringLiteral("cindervault.app: ready")));
            QVERIFY(service.waitForRequests(1, std::chrono::seconds(15)));
            QVERIFY(quitInOrder(resident));
        }
        QCOMPARE(service.requests().size(), 1);
        QVERIFY(crashRecords().isEmpty());
        const auto envelope = Envelope::read(service.requests()[0].body);
        QVERIFY(envelope && envelope->items.size() == 1);
        const QJsonObject event = envelope->items[0].json();
        QCOMPARE(event.value(QStringLiteral("level")).toString(), QStringLiteral("fatal"));
        QCOMPARE(firstException(event).value(QStringLiteral("type")).toString(), type);

        QTemporaryDir folder;
        const QString stored = folder.filePath(QStringLiteral("event.json"));
        QFile file(stored);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(event).toJson());
        file.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DEBUGINFOD_URLS"));  // the installed debug files alone
        const SymbolicatedStack stack = SymbolicatedStack::of(stored, {}, environment);
        qInfo("the %s report read back:\n%s", qPrintable(type), qPrintable(stack.describe()));
        QCOMPARE(stack.exitCode, 0);
        const QStringList ours = stack.functionsIn(QStringLiteral("cindervault"));
        QVERIFY2(ours.contains(QStringLiteral("cv::runResidentProgram")), qPrintable(stack.describe()));
        QVERIFY2(ours.contains(QStringLiteral("main")), qPrintable(stack.describe()));
        QVERIFY2(stack.output.contains("ResidentProgram.cpp:"), "no source line of the main loop");
    }
};

QTEST_GUILESS_MAIN(ResidentCrashTest)
#include "resident_crash.moc"

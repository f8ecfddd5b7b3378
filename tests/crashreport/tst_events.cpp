// The pieces of a report that need no process: the service key, the envelope, the filter, the service's
// pauses, and a crash record turned into an event.
#include "EnvelopeReader.h"
#include "crashreport/CrashRecord.h"
#include "crashreport/Dsn.h"
#include "crashreport/Envelope.h"
#include "crashreport/EventScrubber.h"
#include "crashreport/LoadedModules.h"
#include "crashreport/RateLimit.h"
#include "crashreport/ReportEvents.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace cv;
using namespace cv::crashreport;

class EventsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dsnForms_data() {
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<QString>("envelopeUrl");  // empty: refused
        QTest::addColumn<QString>("key");
        QTest::newRow("https") << "https://abc123@o1.ingest.example.com/4501"
                               << "https://o1.ingest.example.com:443/api/4501/envelope/"
                               << "abc123";
        QTest::newRow("http with port") << "http://k@127.0.0.1:9000/7"
                                        << "http://127.0.0.1:9000/api/7/envelope/"
                                        << "k";
        QTest::newRow("path prefix") << "https://k@example.com/sentry/relay/12"
                                     << "https://example.com:443/sentry/relay/api/12/envelope/"
                                     << "k";
        QTest::newRow("old secret ignored") << "https://k:secret@example.com/3"
                                            << "https://example.com:443/api/3/envelope/"
                                            << "k";
        QTest::newRow("trailing slash") << "http://k@example.com/3/"
                                        << "http://example.com:80/api/3/envelope/"
                                        << "k";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("other scheme") << "ftp://k@example.com/3"
                                      << ""
                                      << "";
        QTest::newRow("no key") << "https://example.com/3"
                                << ""
                                << "";
        QTest::newRow("no project") << "https://k@example.com"
                                    << ""
                                    << "";
        QTest::newRow("not a url") << "just some words"
                                   << ""
                                   << "";
    }
    void dsnForms() {
        QFETCH(QString, dsn);
        QFETCH(QString, envelopeUrl);
        QFETCH(QString, key);
        const std::optional<Dsn> parsed = parseDsn(dsn);
        QCOMPARE(parsed.has_value(), !envelopeUrl.isEmpty());
        if (parsed) {
            QCOMPARE(parsed->envelopeUrl().toString(), envelopeUrl);
            QCOMPARE(parsed->authHeader(QStringLiteral("c/1")),
                     "Sentry sentry_key=" + key.toUtf8() + ", sentry_version=7, sentry_client=c/1");
        }
    }

    void envelopeReadsAsTheServiceReadsIt() {
        // A payload with a newline inside a string: only the item's length tells where it ends.
        const QByteArray payload =
            R"({"event_id":"0123456789abcdef0123456789abcdef","message":"two\nlines"})";
        const QDateTime sent = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        const QByteArray data = eventEnvelope(QStringLiteral("0123456789abcdef0123456789abcdef"),
                                              QStringLiteral("https://k@example.com/3"), payload, sent);
        const auto envelope = testing::Envelope::read(data);
        QVERIFY(envelope);
        QCOMPARE(envelope->header.value(QStringLiteral("event_id")).toString(),
                 QStringLiteral("0123456789abcdef0123456789abcdef"));
        QCOMPARE(envelope->header.value(QStringLiteral("dsn")).toString(),
                 QStringLiteral("https://k@example.com/3"));
        QCOMPARE(QDateTime::fromString(envelope->header.value(QStringLiteral("sent_at")).toString(),
                                       Qt::ISODateWithMs),
                 sent);
        QCOMPARE(envelope->items.size(), 1);
        QCOMPARE(envelope->items[0].header.value(QStringLiteral("type")).toString(), QStringLiteral("event"));
        QCOMPARE(envelope->items[0].payload, payload);
    }

    void scrubRemovesUserServerAndHome() {
        const QJsonObject event{
            {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), QStringLiteral("ann")}}},
            {QStringLiteral("server_name"), QStringLiteral("ann-laptop")},
            {QStringLiteral("level"), QStringLiteral("error")},
            {QStringLiteral("debug_meta"),
             QJsonObject{
                 {QStringLiteral("images"),
                  QJsonArray{
                      QJsonObject{{QStringLiteral("code_file"),
                                   QStringLiteral("/home/ann/.local/opt/Cindervault/bin/cindervault")}},
                      QJsonObject{{QStringLiteral("code_file"), QStringLiteral("/home/anna/lib.so")}},
                      QJsonObject{{QStringLiteral("code_file"), QStringLiteral("/usr/lib/libc.so.6")}}}}}},
            {QStringLiteral("extra"), QJsonObject{{QStringLiteral("where"), QStringLiteral("/home/ann")}}}};
        const QJsonObject scrubbed = scrubEvent(event, QStringLiteral("/home/ann/"));
        QVERIFY(!scrubbed.contains(QStringLiteral("user")));
        QVERIFY(!scrubbed.contains(QStringLiteral("server_name")));
        QCOMPARE(scrubbed.value(QStringLiteral("level")), event.value(QStringLiteral("level")));
        const QJsonArray images =
            scrubbed.value(QStringLiteral("debug_meta")).toObject().value(QStringLiteral("images")).toArray();
        QCOMPARE(images[0].toObject().value(QStringLiteral("code_file")).toString(),
                 QStringLiteral("~/.local/opt/Cindervault/bin/cindervault"));
        QCOMPARE(images[1].toObject().value(QStringLiteral("code_file")).toString(),
                 QStringLiteral("/home/anna/lib.so"));
        QCOMPARE(images[2].toObject().value(QStringLiteral("code_file")).toString(),
                 QStringLiteral("/usr/lib/libc.so.6"));
        QCOMPARE(scrubbed.value(QStringLiteral("extra")).toObject().value(QStringLiteral("where")).toString(),
                 QStringLiteral("~"));
    }

    // A home folder reached through a symbolic link: module paths name its resolved form, scrubbed too.
    void aHomeReachedThroughALinkIsScrubbedInItsResolvedFormToo() {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("data/ann")));
        const QString real = QDir(root.filePath(QStringLiteral("data/ann"))).canonicalPath();
        const QString link = root.filePath(QStringLiteral("ann"));
        QVERIFY(QFile::link(real, link));
        const QJsonObject event{
            {QStringLiteral("module"), real + QStringLiteral("/.local/opt/Cindervault/bin/cindervault")},
            {QStringLiteral("cwd"), link + QStringLiteral("/notes")},
            {QStringLiteral("beside"), real + QStringLiteral("a/lib.so")}};
        const QJsonObject scrubbed = scrubEvent(event, link);
        QCOMPARE(scrubbed.value(QStringLiteral("module")).toString(),
                 QStringLiteral("~/.local/opt/Cindervault/bin/cindervault"));
        QCOMPARE(scrubbed.value(QStringLiteral("cwd")).toString(), QStringLiteral("~/notes"));
        QCOMPARE(scrubbed.value(QStringLiteral("beside")).toString(), real + QStringLiteral("a/lib.so"));
    }

    void pausesTheServiceAsksFor_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<QByteArray>("rateLimits");
        QTest::addColumn<int>("seconds");  // -1: no pause
        QTest::newRow("accepted") << 200 << QByteArray() << QByteArray() << -1;
        QTest::newRow("429 seconds") << 429 << QByteArray("30") << QByteArray() << 30;
        QTest::newRow("429 http date")
            << 429 << QByteArray("Tue, 14 Nov 2023 22:14:20 GMT") << QByteArray() << 100;
        QTest::newRow("429 bare") << 429 << QByteArray() << QByteArray() << 60;
        QTest::newRow("limits over retry-after")
            << 429 << QByteArray("30") << QByteArray("120:error:project") << 120;
        QTest::newRow("limits of all categories")
            << 200 << QByteArray() << QByteArray("45::organization") << 45;
        QTest::newRow("longest of ours")
            << 429 << QByteArray() << QByteArray("10:error;default:key, 90:error:org") << 90;
        QTest::newRow("limits of others only")
            << 200 << QByteArray() << QByteArray("600:transaction:key") << -1;
    }
    void pausesTheServiceAsksFor() {
        QFETCH(int, status);
        QFETCH(QByteArray, retryAfter);
        QFETCH(QByteArray, rateLimits);
        QFETCH(int, seconds);
        const QDateTime now =
            QDateTime::fromSecsSinceEpoch(1'700'000'000 - 40, Qt::UTC);  // 100 s before the date
        const auto pause = requestedPause(status, retryAfter, rateLimits, now);
        QCOMPARE(pause.has_value(), seconds >= 0);
        if (pause) {
            QCOMPARE(int(pause->count()), seconds);
        }
    }

    void crashRecordBecomesFatalEventWithFramesOldestFirst() {
        // As the handler writes it: its own frame and the trampoline come before the interrupted instruction.
        const QByteArray text =
            "cindervault-crash 1\nsignal 11\ncode 1\naddress 0x10\npc 0x5000\nthread 77\nmain 1\ntime "
            "1700000000\n"
            "frame 0x9000\nframe 0x9100\nframe 0x5000\nframe 0x6004\nframe 0x7008\nend\n";
        const auto record = parseCrashRecord(text);
        QVERIFY(record);
        QVERIFY(record->complete);
        RunFacts facts{QStringLiteral("cindervault@1.4.2+57"),
                       QStringLiteral("production"),
                       {},
                       QJsonArray{QJsonObject{{QStringLiteral("code_file"), QStringLiteral("/usr/bin/x")}}}};
        const QJsonObject event = crashEvent(facts, *record);
        QCOMPARE(event.value(QStringLiteral("level")).toString(), QStringLiteral("fatal"));
        QCOMPARE(event.value(QStringLiteral("release")).toString(), QStringLiteral("cindervault@1.4.2+57"));
        QCOMPARE(event.value(QStringLiteral("platform")).toString(), QStringLiteral("native"));
        QCOMPARE(event.value(QStringLiteral("event_id")).toString().size(), 32);
        const QJsonObject exception = testing::firstException(event);
        QCOMPARE(exception.value(QStringLiteral("type")).toString(), QStringLiteral("SIGSEGV"));
        QVERIFY(exception.value(QStringLiteral("value")).toString().contains(QStringLiteral("0x10")));
        QCOMPARE(exception.value(QStringLiteral("mechanism")).toObject().value(QStringLiteral("handled")),
                 false);
        QStringList frames;
        for (const auto frame : exception.value(QStringLiteral("stacktrace"))
                                    .toObject()
                                    .value(QStringLiteral("frames"))
                                    .toArray()) {
            frames << frame.toObject().value(QStringLiteral("instruction_addr")).toString();
        }
        QCOMPARE(frames, QStringList({"0x7008", "0x6004", "0x5000"}));
        QCOMPARE(
            event.value(QStringLiteral("debug_meta")).toObject().value(QStringLiteral("images")).toArray(),
            facts.images);
        QVERIFY(!event.contains(QStringLiteral("user")));
        QVERIFY(!event.contains(QStringLiteral("server_name")));
    }

    // A SIGSEGV sent with kill has no fault address: the record's address is the sender's ids.
    void sentSegmentationFaultNamesNoAddress() {
        const auto record = parseCrashRecord("signal 11\ncode 0\naddress 0x40b0\nend\n");
        QVERIFY(record);
        const QString value =
            testing::firstException(crashEvent({}, *record)).value(QStringLiteral("value")).toString();
        QVERIFY2(!value.contains(QStringLiteral("0x40b0")) && value.contains(QStringLiteral("sent")),
                 qPrintable(value));
    }

    void terminateNamesTheUncaughtException() {
        const auto record = parseCrashRecord("signal 6\ncode -6\nterminate St13runtime_error\nend\n");
        QVERIFY(record);
        const QJsonObject exception = testing::firstException(crashEvent({}, *record));
        QCOMPARE(exception.value(QStringLiteral("type")).toString(), QStringLiteral("SIGABRT"));
        QVERIFY(exception.value(QStringLiteral("value"))
                    .toString()
                    .contains(QStringLiteral("std::runtime_error")));
        QVERIFY(!parseCrashRecord("cindervault-crash 1\nframe 0x1\n"));  // no signal: not a record
    }

    void imagesOfThisProcessCarryBuildIds() {
        const QJsonArray images = loadedModuleImages();
        QVERIFY(images.size() > 3);
        const QJsonObject program = images[0].toObject();
        QCOMPARE(program.value(QStringLiteral("code_file")).toString(),
                 QCoreApplication::applicationFilePath());
        QVERIFY(program.value(QStringLiteral("image_size")).toInteger() > 0);
        const QString codeId = program.value(QStringLiteral("code_id")).toString();
        QVERIFY(codeId.size() >= 32);
        QCOMPARE(program.value(QStringLiteral("debug_id")).toString(),
                 debugIdOfBuildId(QByteArray::fromHex(codeId.toLatin1())));
        // The first three fields byte-swapped, as the service reads an ELF build id.
        QCOMPARE(debugIdOfBuildId(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f1011")),
                 QStringLiteral("03020100-0504-0706-0809-0a0b0c0d0e0f"));
    }
};

QTEST_GUILESS_MAIN(EventsTest)
#include "tst_events.moc"

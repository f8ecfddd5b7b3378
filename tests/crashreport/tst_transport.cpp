// The client's transport as a program of ours drives it: real envelopes to a loopback service, reports kept
// on disk while the service cannot be reached, its pauses kept, and nothing at all while not opted in.
#include "CrashReportFixture.h"

#include <QJsonArray>

using namespace cv;
using namespace cv::testing;

class TransportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void capturedErrorGoesAsAnEnvelopeWithItsSource() {
        CrashReportFixture fixture;
        QCOMPARE(fixture.run({QStringLiteral("capture")}).exitCode, 0);
        QCOMPARE(fixture.server.requests().size(), 1);
        const auto& request = fixture.server.requests()[0];
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, fixture.envelopePath());
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-sentry-envelope"));
        QCOMPARE(request.header("X-Sentry-Auth"), QByteArray("Sentry sentry_key=publickey, sentry_version=7, "
                                                             "sentry_client=cindervault.crashreport/1.0.0"));
        const auto envelope = Envelope::read(request.body);
        QVERIFY(envelope);
        QCOMPARE(envelope->header.value(QStringLiteral("dsn")).toString(), fixture.dsn());
        QCOMPARE(envelope->items.size(), 1);
        const QJsonObject event = envelope->items[0].json();
        QCOMPARE(envelope->header.value(QStringLiteral("event_id")), event.value(QStringLiteral("event_id")));
        QCOMPARE(event.value(QStringLiteral("level")).toString(), QStringLiteral("error"));
        QCOMPARE(event.value(QStringLiteral("release")).toString(), QStringLiteral("cindervault@1.4.2+57"));
        QCOMPARE(event.value(QStringLiteral("environment")).toString(), QStringLiteral("production"));
        QCOMPARE(event.value(QStringLiteral("extra")).toObject(),
                 QJsonObject({{QStringLiteral("source"), QStringLiteral("auto_update_check")}}));
        const QJsonObject exception = firstException(event);
        QCOMPARE(exception.value(QStringLiteral("type")).toString(),
                 QStringLiteral("UpdateCheckError.network"));
        QCOMPARE(exception.value(QStringLiteral("mechanism")).toObject().value(QStringLiteral("handled")),
                 true);
        QVERIFY(!event.contains(QStringLiteral("user")));
        QVERIFY(!event.contains(QStringLiteral("server_name")));
        QVERIFY(fixture.filesIn(fixture.spoolFolder()).filter(QStringLiteral(".json")).isEmpty());
    }

    void notOptedInNothingIsInstalledWrittenOrSent() {
        CrashReportFixture fixture;
        fixture.run({QStringLiteral("capture")}, CrashReportFixture::offlineDsn());  // one report waits
        QCOMPARE(fixture.filesIn(fixture.spoolFolder()).filter(QStringLiteral(".json")).size(), 1);
        QDir(fixture.crashFolder()).removeRecursively();

        const CrashReportFixture::Run run = fixture.run({QStringLiteral("unstarted-crash")});
        QCOMPARE(run.status, QProcess::CrashExit);  // the default action: no handler of ours ran
        QVERIFY(!QFileInfo::exists(fixture.crashFolder()));
        QVERIFY(fixture.server.requests().isEmpty());
        QCOMPARE(fixture.filesIn(fixture.spoolFolder()).filter(QStringLiteral(".json")).size(), 1);
    }

    void offlineReportsWaitWithinTheBoundAndGoAtTheNextStart() {
        CrashReportFixture fixture;
        QCOMPARE(
            fixture.run({QStringLiteral("capture"), QStringLiteral("40")}, CrashReportFixture::offlineDsn())
                .exitCode,
            0);
        QCOMPARE(fixture.filesIn(fixture.spoolFolder()).filter(QStringLiteral(".json")).size(), 30);

        QCOMPARE(fixture.run({QStringLiteral("send")}).exitCode, 0);
        QCOMPARE(fixture.events().size(), 30);
        QVERIFY(fixture.filesIn(fixture.spoolFolder()).filter(QStringLiteral(".json")).isEmpty());

        QCOMPARE(fixture.run({QStringLiteral("send")}).exitCode, 0);
        QCOMPARE(fixture.server.requests().size(), 30);
    }

    void nothingIsSentBeforeTheServiceSaysSo() {
        CrashReportFixture fixture;
        const QString path = fixture.envelopePath();
        fixture.server.setAnswer(path, {429, "{}", {{"Retry-After", "2"}}});
        // The service accepts again right after its first answer; the client must still wait out the 2 s.
        QCOMPARE(fixture
                     .run({QStringLiteral("capture")}, {},
                          [&] {
                              if (fixture.server.requests().size() == 1) {
                                  fixture.server.setAnswer(path, {});
                              }
                          })
                     .exitCode,
                 0);
        const auto& requests = fixture.server.requests();
        QCOMPARE(requests.size(), 2);
        QVERIFY(requests[1].received - requests[0].received >= std::chrono::seconds(2));
        QCOMPARE(fixture.events()[0], fixture.events()[1]);
        QVERIFY(fixture.filesIn(fixture.spoolFolder()).filter(QStringLiteral(".json")).isEmpty());
    }

    void aPauseOutlastsTheRun() {
        CrashReportFixture fixture;
        fixture.server.setAnswer(fixture.envelopePath(),
                                 {429, "{}", {{"X-Sentry-Rate-Limits", "600:error:project"}}});
        QCOMPARE(fixture.run({QStringLiteral("capture")}).exitCode, 0);
        QCOMPARE(fixture.server.requests().size(), 1);
        fixture.server.setAnswer(fixture.envelopePath(), {});
        QCOMPARE(fixture.run({QStringLiteral("send")}).exitCode, 0);
        QCOMPARE(fixture.server.requests().size(), 1);  // the next start keeps to the pause
        QCOMPARE(fixture.filesIn(fixture.spoolFolder()).filter(QStringLiteral(".json")).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TransportTest)
#include "tst_transport.moc"

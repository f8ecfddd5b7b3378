#include "platform/qt/NetworkHttpFetch.h"
#include "support/LoopbackHttpServer.h"
#include "support/UpdateCheckFixture.h"
#include "update/UpdateCheckEvaluation.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace cv;
using namespace cv::testing;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(cv::TransferFailure)

namespace {

const QString manifestPath = u"/apps/cindervault/latest.json"_s;

// The service over real HTTP to a loopback server.
struct Harness : UpdateCheckFixture {
    LoopbackHttpServer server;
    NetworkHttpFetch http;
    std::unique_ptr<UpdateCheckService> checks = service(http, server.url(manifestPath));

    std::optional<UpdateCheckOutcome> checkAgainst(int status, const QByteArray& body) {
        server.setAnswer(manifestPath, {status, body});
        return outcomeOfCheck(*checks);
    }
};

// Accepts connections and then either says nothing or hangs up at once.
class SilentServer : public QTcpServer {
public:
    explicit SilentServer(bool hangUp) {
        connect(this, &QTcpServer::newConnection, this, [this, hangUp] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                if (hangUp) {
                    socket->abort();
                }
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QUrl url() const { return QUrl(u"http://127.0.0.1:%1%2"_s.arg(serverPort()).arg(manifestPath)); }
};

}  // namespace

class UpdateCheckHttpTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void outcomeOfTheServersAnswer_data();
    void outcomeOfTheServersAnswer();
    void requestOnTheWire();
    void connectionDropped();
    void stalledTransferFailsAfterItsTimeout();
    void unsupportedScheme();
    void brokenLimitsAreSaid_data();
    void brokenLimitsAreSaid();
};

void UpdateCheckHttpTest::outcomeOfTheServersAnswer_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // A result: "newer" or "not newer"; an error: its kind as crash reports name it.
    QTest::addColumn<QString>("outcome");

    const auto error = [](const char* kind) { return u"UpdateCheckError."_s + QLatin1StringView(kind); };
    QTest::newRow("newer") << 200 << manifestOf(u"1.10"_s) << u"newer"_s;
    QTest::newRow("same") << 200 << manifestOf(u"1.4.2"_s) << u"not newer"_s;
    QTest::newRow("older") << 200 << manifestOf(u"1.4.1"_s) << u"not newer"_s;
    QTest::newRow("another 2xx") << 203 << manifestOf(u"2.0"_s) << u"newer"_s;
    QTest::newRow("every key, unknown ones too")
        << 200
        << QByteArray(R"({"version": "2.0", "build": "70", "downloadUrl": "https://updates.example/c.tar.xz",
                          "releaseDate": "2026-12-01", "releaseNotes": "Faster.", "minimumSystemVersion": "99.0",
                          "channel": {"name": "stable"}, "sha256": 12})")
        << u"newer"_s;
    QTest::newRow("optional keys null")
        << 200
        << QByteArray(R"({"version": "2.0", "downloadUrl": "https://updates.example/c.tar.xz", "build": null,
                          "releaseDate": null, "releaseNotes": null, "minimumSystemVersion": null})")
        << u"newer"_s;
    QTest::newRow("size stated")
        << 200 << QByteArray(R"({"version": "2.0", "downloadUrl": "https://u.example/c", "size": 4096})")
        << u"newer"_s;
    QTest::newRow("size a string")
        << 200 << QByteArray(R"({"version": "2.0", "downloadUrl": "https://u.example/c", "size": "4096"})")
        << error("decode");
    QTest::newRow("size not whole")
        << 200 << QByteArray(R"({"version": "2.0", "downloadUrl": "https://u.example/c", "size": 40.5})")
        << error("decode");
    QTest::newRow("size below 1")
        << 200 << QByteArray(R"({"version": "2.0", "downloadUrl": "https://u.example/c", "size": 0})")
        << error("decode");
    QTest::newRow("not modified") << 304 << QByteArray() << error("invalidResponse");
    QTest::newRow("not found") << 404 << manifestOf(u"2.0"_s) << error("invalidResponse");
    QTest::newRow("server error") << 500 << QByteArray() << error("invalidResponse");
    QTest::newRow("empty body") << 200 << QByteArray() << error("decode");
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << error("decode");
    QTest::newRow("JSON array") << 200 << QByteArray(R"([{"version": "2.0"}])") << error("decode");
    QTest::newRow("no version") << 200 << QByteArray(R"({"downloadUrl": "https://u.example/c"})")
                                << error("decode");
    QTest::newRow("no downloadUrl") << 200 << QByteArray(R"({"version": "2.0"})") << error("decode");
    QTest::newRow("keys matched exactly")
        << 200 << QByteArray(R"({"Version": "2.0", "downloadURL": "https://u.example/c"})")
        << error("decode");
    QTest::newRow("version a number")
        << 200 << QByteArray(R"({"version": 2.0, "downloadUrl": "https://u.example/c"})") << error("decode");
    QTest::newRow("downloadUrl null")
        << 200 << QByteArray(R"({"version": "2.0", "downloadUrl": null})") << error("decode");
    QTest::newRow("build a number")
        << 200 << QByteArray(R"({"version": "2.0", "downloadUrl": "https://u.example/c", "build": 70})")
        << error("decode");
    QTest::newRow("releaseNotes an object")
        << 200
        << QByteArray(R"({"version": "2.0", "downloadUrl": "https://u.example/c", "releaseNotes": {}})")
        << error("decode");
    QTest::newRow("minimumSystemVersion a Boolean")
        << 200
        << QByteArray(
               R"({"version": "2.0", "downloadUrl": "https://u.example/c", "minimumSystemVersion": true})")
        << error("decode");
    QTest::newRow("wrong type beats a bad URL")
        << 200 << QByteArray(R"({"version": "2.0", "downloadUrl": "not a url", "build": 1})")
        << error("decode");
    QTest::newRow("downloadUrl not a URL")
        << 200 << QByteArray(R"({"version": "2.0", "downloadUrl": "http://exa mple/c"})")
        << error("invalidResponse");
    QTest::newRow("downloadUrl relative")
        << 200 << QByteArray(R"({"version": "2.0", "downloadUrl": "/downloads/c.tar.xz"})")
        << error("invalidResponse");
    // Only HTTPS: on a plain leg anybody could hand over an older release signed with our key.
    QTest::newRow("downloadUrl over http")
        << 200 << QByteArray(R"({"version": "2.0", "downloadUrl": "http://u.example/c"})")
        << error("invalidResponse");
    QTest::newRow("downloadUrl a file")
        << 200 << QByteArray(R"({"version": "2.0", "downloadUrl": "file:///tmp/c.tar.xz"})")
        << error("invalidResponse");
    QTest::newRow("downloadUrl over ftp")
        << 200 << QByteArray(R"({"version": "2.0", "downloadUrl": "ftp://u.example/c"})")
        << error("invalidResponse");
    // Plain HTTP from this machine only where the build allows it for its tests' servers.
    QTest::newRow("http from this machine")
        << 200 << QByteArray(R"({"version": "2.0", "downloadUrl": "http://127.0.0.1:8080/c"})")
        << (CINDERVAULT_UPDATE_LOOPBACK_HTTP ? u"newer"_s : error("invalidResponse"));
    QTest::newRow("downloadUrl empty")
        << 200 << QByteArray(R"({"version": "2.0", "downloadUrl": ""})") << error("invalidResponse");
}

void UpdateCheckHttpTest::outcomeOfTheServersAnswer() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    Harness h;
    const auto checked = h.checkAgainst(status, body);
    QVERIFY(checked);
    if (const UpdateCheckError* error = checked->error()) {
        QCOMPARE(error->typeName(), outcome);
        static const QHash<UpdateCheckError::Kind, QString> descriptionStarts{
            {UpdateCheckError::Kind::Decode, u"Could not read the update information: "_s},
            {UpdateCheckError::Kind::InvalidResponse, u"The update server returned an invalid response."_s}};
        QVERIFY2(error->description().startsWith(descriptionStarts.value(error->kind())),
                 qPrintable(error->description()));
        QVERIFY(error->kind() == UpdateCheckError::Kind::InvalidResponse || !error->detail().isEmpty());
        return;
    }
    QCOMPARE(checked->result()->isNewer ? u"newer"_s : u"not newer"_s, outcome);
    const auto manifest = QJsonDocument::fromJson(body).object();
    QCOMPARE(checked->result()->latestVersion, manifest.value(u"version").toString());
    QCOMPARE(checked->result()->downloadURL, QUrl(manifest.value(u"downloadUrl").toString()));
    const auto optional = [&](QStringView key) {
        const QJsonValue value = manifest.value(key);
        return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
    };
    QCOMPARE(checked->result()->releaseDate, optional(u"releaseDate"));
    QCOMPARE(checked->result()->releaseNotes, optional(u"releaseNotes"));
    const QJsonValue size = manifest.value(u"size");
    QCOMPARE(checked->result()->downloadSize,
             size.isDouble() ? std::optional<qint64>(size.toInteger()) : std::nullopt);
}

// A transfer stopped at one of its limits says which, never "Operation canceled" as if the user had
// cancelled.
void UpdateCheckHttpTest::brokenLimitsAreSaid_data() {
    QTest::addColumn<TransferFailure>("failure");
    QTest::addColumn<QString>("description");
    QTest::newRow("stalled") << TransferFailure::Stalled
                             << u"Network error: The update check stopped: nothing arrived for 10 seconds."_s;
    QTest::newRow("too slow")
        << TransferFailure::TimedOut
        << u"Network error: The update check stopped: it took longer than 60 seconds."_s;
    QTest::newRow("too large")
        << TransferFailure::TooLarge
        << u"Network error: The update check stopped: the server sent more than 1.05 MB."_s;
}

void UpdateCheckHttpTest::brokenLimitsAreSaid() {
    QFETCH(TransferFailure, failure);
    QFETCH(QString, description);
    const UpdateCheckOutcome outcome =
        evaluateUpdateAnswer(HttpAnswer::failed(u"Operation canceled"_s, failure), u"1.0");
    QVERIFY(outcome.error());
    QCOMPARE(outcome.error()->description(), description);
}

void UpdateCheckHttpTest::requestOnTheWire() {
    Harness h;
    h.server.setAnswer(manifestPath, {200, manifestOf(u"2.0"_s)});
    QVERIFY(outcomeOfCheck(*h.checks));
    QVERIFY(outcomeOfCheck(*h.checks));  // asked again, not served from a cache

    QCOMPARE(h.server.requests().size(), 2);
    for (const auto& request : h.server.requests()) {
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, manifestPath);
        QCOMPARE(request.header("User-Agent"), QByteArray("Cindervault/1.4.2 (Linux)"));
        QVERIFY(request.body.isEmpty());
        // Besides the User-Agent, only what the HTTP transport itself sends.
        static const QSet<QByteArray> transportHeaders{"host", "connection", "accept-encoding",
                                                       "accept-language", "user-agent"};
        for (const auto& [name, value] : request.headers) {
            QVERIFY2(transportHeaders.contains(name.toLower()), name + ": " + value);
        }
    }
}

void UpdateCheckHttpTest::connectionDropped() {
    UpdateCheckFixture fixture;
    SilentServer server(true);
    NetworkHttpFetch http;
    const auto checks = fixture.service(http, server.url());
    const auto outcome = outcomeOfCheck(*checks);
    QVERIFY(outcome && outcome->error());
    QCOMPARE(outcome->error()->kind(), UpdateCheckError::Kind::Network);
    QVERIFY(!outcome->error()->detail().isEmpty());
    QCOMPARE(outcome->error()->description(), u"Network error: "_s + outcome->error()->detail());
}

void UpdateCheckHttpTest::stalledTransferFailsAfterItsTimeout() {
    SilentServer server(false);
    NetworkHttpFetch http;
    std::optional<HttpAnswer> answer;
    QElapsedTimer elapsed;
    elapsed.start();
    http.get(server.url(), {}, {300ms, 10s, 1000}, [&](const HttpAnswer& received) { answer = received; });
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 10'000);
    QVERIFY(answer->transportError);
    QCOMPARE(answer->failure, TransferFailure::Stalled);  // not the "Operation canceled" of a cancel
    QVERIFY(!answer->status);
    QVERIFY2(elapsed.elapsed() >= 250, qPrintable(QString::number(elapsed.elapsed())));
}

void UpdateCheckHttpTest::unsupportedScheme() {
    NetworkHttpFetch http;
    std::optional<HttpAnswer> answer;
    http.get(QUrl(u"gopher://127.0.0.1/latest.json"_s), {}, manifestTransferLimits,
             [&](const HttpAnswer& received) { answer = received; });
    QVERIFY(!answer);  // never from inside get()
    QTRY_VERIFY(answer.has_value());
    QVERIFY(answer->transportError);
}

QTEST_GUILESS_MAIN(UpdateCheckHttpTest)
#include "tst_updatecheckhttp.moc"

#include "support/FakeHttpFetch.h"
#include "support/UpdateCheckFixture.h"
#include "update/UpdateCheckBuildSettings.h"
#include "util/BlockingCall.h"

#include <QTest>

using namespace cv;
using namespace cv::testing;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(cv::HttpAnswer)

namespace {

const QUrl manifestUrl(QStringLiteral("https://updates.example/apps/cindervault/latest.json"));

// The service over a fetch that the test answers.
struct Harness : UpdateCheckFixture {
    FakeHttpFetch http;
    std::unique_ptr<UpdateCheckService> checks = service(http, manifestUrl);

    void setLastCheck(const QVariant& value) { store.setValue(PreferenceKeys::lastUpdateCheckDate, value); }
    QVariant lastCheck() const { return store.value(PreferenceKeys::lastUpdateCheckDate); }

    // Runs the automatic check; true when it asked the server, which it then answers with `answer`.
    bool runAutomaticCheck(const HttpAnswer& answer = HttpAnswer::response(200, manifestOf(u"1.4.2"_s))) {
        const qsizetype before = http.gets.size();
        checks->checkForUpdatesIfDue();
        if (http.gets.size() == before) {
            return false;
        }
        http.answerLast(answer);
        return QTest::qWaitFor([&] { return lastCheck().isValid() && lastCheck() == QVariant(clock.now()); });
    }
};

}  // namespace

class UpdateCheckServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void automaticCheckIsDue_data();
    void automaticCheckIsDue();
    void futureLastCheckWaitsADayPastIt();
    void automaticCheckStoresWhenItEndedWhateverTheOutcome_data();
    void automaticCheckStoresWhenItEndedWhateverTheOutcome();
    void newerVersionIsPostedThenSent();
    void sameVersionIsNeitherPostedNorSent();
    void requestedCheckPostsSendsAndStoresNothing();
    void failedAutomaticCheckIsCapturedOnlyWhileTelemetryRuns_data();
    void failedAutomaticCheckIsCapturedOnlyWhileTelemetryRuns();
    void request_data();
    void request();
    void answersWithoutAnHttpBody_data();
    void answersWithoutAnHttpBody();
    void completionComesOnceAndLater();
    void checksInFlightTogetherEachGetTheirOwnOutcome();
    void serviceGoneBeforeTheAnswer();
    void buildWithoutUpdateHost();
    void manifestUrlOfAHost_data();
    void manifestUrlOfAHost();
};

void UpdateCheckServiceTest::automaticCheckIsDue_data() {
    QTest::addColumn<QVariant>("autoUpdateCheck");
    QTest::addColumn<QVariant>("secondsSinceLastCheck");  // a double; invalid: no date stored
    QTest::addColumn<bool>("checks");

    const QVariant absent;
    QTest::newRow("first launch") << absent << absent << true;
    QTest::newRow("a day ago") << absent << QVariant(86'400.0) << true;
    QTest::newRow("a second short of a day") << absent << QVariant(86'399.0) << false;
    QTest::newRow("half a second short of a day") << absent << QVariant(86'399.5) << false;
    QTest::newRow("a week ago") << absent << QVariant(7 * 86'400.0) << true;
    QTest::newRow("an hour in the future") << absent << QVariant(-3'600.0) << false;
    QTest::newRow("turned off") << QVariant(false) << absent << false;
    QTest::newRow("turned on") << QVariant(true) << QVariant(86'400.0) << true;
    QTest::newRow("off as text counts as on") << QVariant(u"false"_s) << absent << true;
    QTest::newRow("off as number counts as on") << QVariant(qint64(0)) << absent << true;
}

void UpdateCheckServiceTest::automaticCheckIsDue() {
    QFETCH(QVariant, autoUpdateCheck);
    QFETCH(QVariant, secondsSinceLastCheck);
    QFETCH(bool, checks);
    Harness h;
    if (autoUpdateCheck.isValid()) {
        h.store.setValue(PreferenceKeys::autoUpdateCheck, autoUpdateCheck);
    }
    if (secondsSinceLastCheck.isValid()) {
        h.setLastCheck(h.clock.now().addMSecs(-qRound64(secondsSinceLastCheck.toDouble() * 1000)));
    }
    const QVariant before = h.lastCheck();
    QCOMPARE(h.runAutomaticCheck(), checks);
    if (!checks) {
        QCOMPARE(h.lastCheck(), before);
    }
}

void UpdateCheckServiceTest::futureLastCheckWaitsADayPastIt() {
    Harness h;
    h.setLastCheck(h.clock.now().addSecs(3'600));  // e.g. the clock was set back
    QVERIFY(!h.runAutomaticCheck());
    h.clock.advance(24h);
    QVERIFY(!h.runAutomaticCheck());
    h.clock.advance(1h);
    QVERIFY(h.runAutomaticCheck());
}

void UpdateCheckServiceTest::automaticCheckStoresWhenItEndedWhateverTheOutcome_data() {
    QTest::addColumn<HttpAnswer>("answer");
    QTest::newRow("newer") << HttpAnswer::response(200, manifestOf(u"2.0"_s));
    QTest::newRow("not newer") << HttpAnswer::response(200, manifestOf(u"1.4.2"_s));
    QTest::newRow("network error") << HttpAnswer::failed(u"Connection refused"_s);
    QTest::newRow("invalid response") << HttpAnswer::response(503, {});
    QTest::newRow("unreadable") << HttpAnswer::response(200, "{");
}

void UpdateCheckServiceTest::automaticCheckStoresWhenItEndedWhateverTheOutcome() {
    QFETCH(HttpAnswer, answer);
    Harness h;
    h.setLastCheck(h.clock.now().addDays(-2));
    h.checks->checkForUpdatesIfDue();
    QCOMPARE(h.http.gets.size(), 1);
    h.clock.advance(7s);  // the answer takes its time: the end is stored, not the start
    h.http.answerLast(answer);
    QTRY_COMPARE(h.lastCheck(), QVariant(h.clock.now()));

    // So the next launch within the day does not check again, and the one a day later does.
    h.clock.advance(23h);
    QVERIFY(!h.runAutomaticCheck());
    h.clock.advance(1h);
    QVERIFY(h.runAutomaticCheck());
}

void UpdateCheckServiceTest::newerVersionIsPostedThenSent() {
    Harness h;
    h.startTelemetry();
    qsizetype eventsWhenPosted = -1;
    QObject::connect(h.checks.get(), &UpdateCheckService::updateAvailable, h.checks.get(), [&] {
        QVERIFY(BlockingCall::onMainThread());
        eventsWhenPosted = h.sentEvents().size();
    });
    QVERIFY(h.runAutomaticCheck(HttpAnswer::response(200, manifestOf(u"2.1.0"_s))));

    QCOMPARE(h.posted.size(), 1);
    const UpdateCheckResult& update = h.posted.first();
    QCOMPARE(update.latestVersion, u"2.1.0"_s);
    QCOMPARE(update.downloadURL, QUrl(u"https://updates.example/Cindervault-2.1.0.tar.xz"_s));
    QVERIFY(update.isNewer);

    QCOMPARE(eventsWhenPosted, 0);
    const QVariantMap properties{{u"current_version"_s, u"1.4.2"_s}, {u"latest_version"_s, u"2.1.0"_s}};
    QCOMPARE(h.sentEvents(), (QList<std::pair<QString, QVariantMap>>{{u"update_available"_s, properties}}));
}

void UpdateCheckServiceTest::sameVersionIsNeitherPostedNorSent() {
    Harness h;
    h.startTelemetry();
    QVERIFY(h.runAutomaticCheck(HttpAnswer::response(200, manifestOf(u"1.4.2"_s))));
    QVERIFY(h.posted.isEmpty());
    QVERIFY(h.sentEvents().isEmpty());
}

void UpdateCheckServiceTest::requestedCheckPostsSendsAndStoresNothing() {
    Harness h;
    h.startTelemetry();
    h.setLastCheck(h.clock.now().addSecs(-1));  // no bar to a requested check
    const auto outcome = outcomeOfCheck(
        *h.checks, [&] { h.http.answerLast(HttpAnswer::response(200, manifestOf(u"2.0"_s))); });
    QVERIFY(outcome && outcome->result());
    QVERIFY(outcome->result()->isNewer);
    QVERIFY(h.posted.isEmpty());
    QVERIFY(h.sentEvents().isEmpty());
    QCOMPARE(h.lastCheck(), QVariant(h.clock.now().addSecs(-1)));

    const auto failed = outcomeOfCheck(*h.checks, [&] { h.http.answerLast(HttpAnswer::failed(u"down"_s)); });
    QVERIFY(failed && failed->error());
    QVERIFY(h.crash.captures.isEmpty());
}

void UpdateCheckServiceTest::failedAutomaticCheckIsCapturedOnlyWhileTelemetryRuns_data() {
    QTest::addColumn<bool>("telemetry");
    QTest::addColumn<HttpAnswer>("answer");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("description");

    QTest::newRow("network") << true << HttpAnswer::failed(u"Connection refused"_s)
                             << "UpdateCheckError.network"
                             << "Network error: Connection refused";
    QTest::newRow("invalid response")
        << true << HttpAnswer::response(404, "gone") << "UpdateCheckError.invalidResponse"
        << "The update server returned an invalid response.";
    QTest::newRow("decode") << true << HttpAnswer::response(200, "[]") << "UpdateCheckError.decode"
                            << "Could not read the update information: the data is not a JSON object.";
    QTest::newRow("not opted in") << false << HttpAnswer::failed(u"Connection refused"_s) << QString()
                                  << QString();
}

void UpdateCheckServiceTest::failedAutomaticCheckIsCapturedOnlyWhileTelemetryRuns() {
    QFETCH(bool, telemetry);
    QFETCH(HttpAnswer, answer);
    QFETCH(QString, type);
    QFETCH(QString, description);
    Harness h;
    if (telemetry) {
        h.startTelemetry();
    }
    QVERIFY(h.runAutomaticCheck(answer));
    QVERIFY(h.posted.isEmpty());
    QVERIFY(h.sentEvents().isEmpty());
    if (!telemetry) {
        QVERIFY(h.crash.captures.isEmpty());
        return;
    }
    QCOMPARE(h.crash.captures.size(), 1);
    QCOMPARE(h.crash.captures.first().error.type, type);
    QCOMPARE(h.crash.captures.first().error.description, description);
    QCOMPARE(h.crash.captures.first().extras, (QVariantMap{{u"source"_s, u"auto_update_check"_s}}));
}

void UpdateCheckServiceTest::request_data() {
    QTest::addColumn<std::optional<QString>>("runningVersion");
    QTest::addColumn<QByteArray>("userAgent");
    QTest::addColumn<bool>("firstReleaseIsNewer");
    QTest::newRow("stated version") << std::optional<QString>(u"1.4.2"_s)
                                    << QByteArray("Cindervault/1.4.2 (Linux)") << false;
    QTest::newRow("no stated version")
        << std::optional<QString>() << QByteArray("Cindervault/0.0.0 (Linux)") << true;
}

void UpdateCheckServiceTest::request() {
    QFETCH(std::optional<QString>, runningVersion);
    QFETCH(QByteArray, userAgent);
    QFETCH(bool, firstReleaseIsNewer);
    Harness h;
    h.system.appVersionValue = runningVersion;
    const auto outcome = outcomeOfCheck(*h.checks, [&] {
        QCOMPARE(h.http.gets.size(), 1);
        QCOMPARE(h.http.gets.first().url, manifestUrl);
        QCOMPARE(h.http.gets.first().headers, (HttpHeaders{{"User-Agent", userAgent}}));
        QCOMPARE(h.http.gets.first().limits.stall, 10s);
        h.http.answerLast(HttpAnswer::response(200, manifestOf(u"0.0.1"_s)));
    });
    QVERIFY(outcome && outcome->result());
    QCOMPARE(outcome->result()->isNewer, firstReleaseIsNewer);
}

void UpdateCheckServiceTest::answersWithoutAnHttpBody_data() {
    QTest::addColumn<HttpAnswer>("answer");
    const QByteArray manifest = manifestOf(u"2.0"_s);
    QTest::newRow("not an HTTP response") << HttpAnswer{std::nullopt, std::nullopt, manifest, true};
    QTest::newRow("no body data at all") << HttpAnswer{std::nullopt, 200, {}, false};
    QTest::newRow("status below 200") << HttpAnswer::response(199, manifest);
    QTest::newRow("status above 299") << HttpAnswer::response(300, manifest);
}

void UpdateCheckServiceTest::answersWithoutAnHttpBody() {
    QFETCH(HttpAnswer, answer);
    Harness h;
    const auto outcome = outcomeOfCheck(*h.checks, [&] { h.http.answerLast(answer); });
    QVERIFY(outcome && outcome->error());
    QCOMPARE(outcome->error()->kind(), UpdateCheckError::Kind::InvalidResponse);
}

void UpdateCheckServiceTest::completionComesOnceAndLater() {
    Harness h;
    int calls = 0;
    h.checks->checkForUpdates([&](const UpdateCheckOutcome&) {
        QVERIFY(BlockingCall::onMainThread());
        ++calls;
    });
    h.http.answerLast(HttpAnswer::response(200, manifestOf(u"2.0"_s)));
    QCOMPARE(calls, 0);  // not from inside the answer: always through the event loop
    QTRY_COMPARE(calls, 1);
    QCoreApplication::processEvents();
    QCOMPARE(calls, 1);
}

void UpdateCheckServiceTest::checksInFlightTogetherEachGetTheirOwnOutcome() {
    Harness h;
    QStringList seen;
    h.checks->checkForUpdatesIfDue();
    for (int i = 0; i < 2; ++i) {
        h.checks->checkForUpdates([&seen, i](const UpdateCheckOutcome& outcome) {
            seen.append(
                u"%1:%2"_s.arg(i).arg(outcome.result() ? outcome.result()->latestVersion : u"error"_s));
        });
    }
    QCOMPARE(h.http.gets.size(), 3);
    h.http.answer(2, HttpAnswer::response(200, manifestOf(u"3.0"_s)));
    h.http.answer(1, HttpAnswer::failed(u"reset"_s));
    h.http.answer(0, HttpAnswer::response(200, manifestOf(u"2.0"_s)));
    QTRY_COMPARE(seen, (QStringList{u"1:3.0"_s, u"0:error"_s}));
    QTRY_COMPARE(h.posted.size(), 1);
    QCOMPARE(h.posted.first().latestVersion, u"2.0"_s);
}

void UpdateCheckServiceTest::serviceGoneBeforeTheAnswer() {
    Harness h;
    bool called = false;
    h.checks->checkForUpdates([&](const UpdateCheckOutcome&) { called = true; });
    h.checks->checkForUpdatesIfDue();
    h.checks.reset();
    h.http.answer(0, HttpAnswer::response(200, manifestOf(u"2.0"_s)));
    h.http.answer(1, HttpAnswer::response(200, manifestOf(u"2.0"_s)));
    QCoreApplication::processEvents();
    QVERIFY(!called);
    QVERIFY(!h.lastCheck().isValid());
    QVERIFY(h.posted.isEmpty());
}

void UpdateCheckServiceTest::buildWithoutUpdateHost() {
    UpdateCheckFixture fixture;
    FakeHttpFetch http;
    const auto checks = fixture.service(http, std::nullopt);
    QVERIFY(!checks->isConfigured());
    checks->checkForUpdatesIfDue();
    QVERIFY(http.gets.isEmpty());
    QVERIFY(!fixture.preferences.lastUpdateCheckDate());

    const auto outcome = outcomeOfCheck(*checks);
    QVERIFY(http.gets.isEmpty());
    QVERIFY(outcome && outcome->error());
    QCOMPARE(outcome->error()->kind(), UpdateCheckError::Kind::Network);
}

void UpdateCheckServiceTest::manifestUrlOfAHost_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<std::optional<QUrl>>("url");
    QTest::newRow("host") << "updates.example.com"
                          << std::optional<QUrl>(
                                 QUrl(u"https://updates.example.com/apps/cindervault/latest.json"_s));
    QTest::newRow("none") << "" << std::optional<QUrl>();
    QTest::newRow("not a host") << "updates example/x" << std::optional<QUrl>();
}

void UpdateCheckServiceTest::manifestUrlOfAHost() {
    QFETCH(QString, host);
    QFETCH(std::optional<QUrl>, url);
    QCOMPARE(updateManifestUrl(host), url);
}

QTEST_GUILESS_MAIN(UpdateCheckServiceTest)
#include "tst_updatecheckservice.moc"

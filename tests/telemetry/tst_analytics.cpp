#include "platform/qt/NetworkHttpClient.h"
#include "settings/PreferenceKeys.h"
#include "support/FakeSystemInfo.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualClock.h"
#include "support/MemoryPreferenceStore.h"
#include "support/RecordingCrashReporting.h"
#include "support/RecordingHttpClient.h"
#include "telemetry/AnalyticsService.h"
#include "telemetry/UsageEvents.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <limits>
#include <memory>

using namespace cv;
using namespace cv::testing;
using namespace Qt::StringLiterals;

namespace {

const QString appKey = QStringLiteral("A-US-1234567890");
const QUrl endpoint(QStringLiteral("https://us.aptabase.com/api/v0/event"));

QJsonObject parsed(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object();
}

QStringList sortedKeys(const QJsonObject& object) {
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

// The service's collaborators; events go to `recorder` unless a test gives another client.
struct Harness {
    MemoryPreferenceStore store;
    Preferences preferences{store};
    ManualClock clock;
    FakeSystemInfo system;
    RecordingCrashReporting crash;
    RecordingHttpClient recorder;

    void optIn(bool enabled) { preferences.writeBool(PreferenceKeys::analyticsEnabled, enabled); }

    std::unique_ptr<AnalyticsService> service(HttpClient& http, AnalyticsConfig config) {
        return std::make_unique<AnalyticsService>(preferences, clock, http, system, crash, std::move(config));
    }
    std::unique_ptr<AnalyticsService> service() { return service(recorder, {appKey, endpoint, {}}); }

    QJsonObject body(qsizetype index) const { return parsed(recorder.requests.at(index).body); }
    QStringList eventNames() const {
        QStringList names;
        for (const auto& request : recorder.requests) {
            names.append(parsed(request.body).value(u"eventName").toString());
        }
        return names;
    }
};

}  // namespace

class AnalyticsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eventOnTheWire();
    void sessionRenewsAfterAnHourWithoutEvents_data();
    void sessionRenewsAfterAnHourWithoutEvents();
    void optingInLateRenewsSession_data();
    void optingInLateRenewsSession();
    void sendsNothingUntilOptedIn_data();
    void sendsNothingUntilOptedIn();
    void launchEventOncePerStart_data();
    void launchEventOncePerStart();
    void stopFlushesCrashReporting();
    void missingFactsFallBack();
    void userAgentWithoutLanguageEndsInOneSpace();
    void sendsNothingWithoutKeyOrEndpoint_data();
    void sendsNothingWithoutKeyOrEndpoint();
    void propertyValueTypes_data();
    void propertyValueTypes();
    void eventsCarryNoSearchTextOrTitles_data();
    void eventsCarryNoSearchTextOrTitles();
};

void AnalyticsTest::eventOnTheWire() {
    LoopbackHttpServer server;
    QVERIFY(server.isListening());
    NetworkHttpClient http;
    Harness h;
    h.optIn(true);
    auto service = h.service(http, {appKey, server.url(QStringLiteral("/api/v0/event")), {}});

    service->start();
    QVERIFY(server.waitForRequests(1));
    h.clock.advanceSeconds(5.75);
    service->track(UsageEvents::menuItemActivated,
                   {{QStringLiteral("rank_position"), 2},
                    {QStringLiteral("had_shortcut"), true},
                    {QStringLiteral("active_app_bundle_id"), QStringLiteral("org.gnome.TextEditor")}});
    QVERIFY(server.waitForRequests(2));

    const QJsonObject launch = parsed(server.requests().at(0).body);
    QCOMPARE(launch.value(u"eventName").toString(), QStringLiteral("app_launched"));
    const QJsonObject launchProps{{QStringLiteral("version"), QStringLiteral("1.4.2")},
                                  {QStringLiteral("build"), QStringLiteral("57")},
                                  {QStringLiteral("macos"), QStringLiteral("12.8.0")},
                                  {QStringLiteral("locale"), QStringLiteral("en_US")}};
    QCOMPARE(launch.value(u"props").toObject(), launchProps);

    const LoopbackHttpServer::Request& request = server.requests().at(1);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QStringLiteral("/api/v0/event"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(request.header("App-Key"), appKey.toUtf8());
    QCOMPARE(request.header("User-Agent"), QByteArray("Linux/12.8.0 en"));

    QVERIFY(!request.body.contains('\n'));
    QVERIFY(request.body.contains(R"("rank_position":2)"));  // an integer, not 2.0 or "2"
    const QJsonObject body = parsed(request.body);
    QCOMPARE(sortedKeys(body),
             (QStringList{u"eventName"_s, u"props"_s, u"sessionId"_s, u"systemProps"_s, u"timestamp"_s}));
    QCOMPARE(body.value(u"timestamp"), QJsonValue(u"2026-12-17T10:55:00Z"_s));
    QCOMPARE(body.value(u"sessionId"), QJsonValue(service->sessionId()));
    QCOMPARE(body.value(u"eventName"), QJsonValue(u"menu_item_activated"_s));
    const QJsonObject systemProps{
        {QStringLiteral("isDebug"), false},
        {QStringLiteral("locale"), QStringLiteral("en_US")},
        {QStringLiteral("osName"), QStringLiteral("Linux")},
        {QStringLiteral("osVersion"), QStringLiteral("12.8.0")},
        {QStringLiteral("appVersion"), QStringLiteral("1.4.2")},
        {QStringLiteral("appBuildNumber"), QStringLiteral("57")},
        {QStringLiteral("sdkVersion"), QStringLiteral("cindervault-linux@1.4.2")},
        {QStringLiteral("deviceModel"), QStringLiteral("ThinkPad X1 Carbon Gen 11")},
    };
    QCOMPARE(body.value(u"systemProps").toObject(), systemProps);
    const QJsonObject props{{QStringLiteral("rank_position"), 2},
                            {QStringLiteral("had_shortcut"), true},
                            {QStringLiteral("active_app_bundle_id"), QStringLiteral("org.gnome.TextEditor")}};
    QCOMPARE(body.value(u"props").toObject(), props);
}

void AnalyticsTest::sessionRenewsAfterAnHourWithoutEvents_data() {
    QTest::addColumn<double>("gapSeconds");
    QTest::addColumn<bool>("renewed");
    QTest::newRow("a minute") << 60.0 << false;
    QTest::newRow("exactly an hour") << 3600.0 << false;
    QTest::newRow("an hour and a second") << 3601.0 << true;
}

void AnalyticsTest::sessionRenewsAfterAnHourWithoutEvents() {
    QFETCH(double, gapSeconds);
    QFETCH(bool, renewed);
    Harness h;
    h.optIn(true);
    auto service = h.service();
    service->start();
    h.clock.advanceSeconds(gapSeconds);
    service->track(UsageEvents::searchOpened, UsageEvents::searchOpenedProperties(std::nullopt));
    h.clock.advanceSeconds(gapSeconds);
    service->track(UsageEvents::searchOpened, UsageEvents::searchOpenedProperties(std::nullopt));

    QCOMPARE(h.recorder.requests.size(), 3);
    const QString first = h.body(0).value(u"sessionId").toString();
    const QString second = h.body(1).value(u"sessionId").toString();
    const QString third = h.body(2).value(u"sessionId").toString();
    QCOMPARE(first != second, renewed);
    QCOMPARE(second != third, renewed);  // measured from the last event, not from the session's start
    QCOMPARE(service->sessionId(), third);
}

void AnalyticsTest::optingInLateRenewsSession_data() {
    QTest::addColumn<double>("delaySeconds");
    QTest::addColumn<bool>("renewed");
    QTest::newRow("within the hour") << 3000.0 << false;
    QTest::newRow("after the hour") << 3601.0 << true;
}

void AnalyticsTest::optingInLateRenewsSession() {
    QFETCH(double, delaySeconds);
    QFETCH(bool, renewed);
    Harness h;
    auto service = h.service();
    const QString atCreation = service->sessionId();
    h.clock.advanceSeconds(delaySeconds);
    h.optIn(true);
    service->start();

    QCOMPARE(h.recorder.requests.size(), 1);
    QCOMPARE(h.body(0).value(u"sessionId").toString() != atCreation, renewed);
}

void AnalyticsTest::sendsNothingUntilOptedIn_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("absent") << QVariant();
    QTest::newRow("false") << QVariant(false);
    QTest::newRow("not a Boolean") << QVariant(u"true"_s);
}

void AnalyticsTest::sendsNothingUntilOptedIn() {
    QFETCH(QVariant, stored);
    Harness h;
    if (stored.isValid()) {
        h.preferences.writeObject(PreferenceKeys::analyticsEnabled, stored);
    }
    auto service = h.service();
    const QString atCreation = service->sessionId();

    service->start();
    h.clock.advanceSeconds(7200);
    service->track(UsageEvents::searchOpened, UsageEvents::searchOpenedProperties(std::nullopt));

    QVERIFY(!service->isStarted());
    QVERIFY(h.recorder.requests.isEmpty());
    QCOMPARE(h.crash.starts, 0);
    QCOMPARE(service->sessionId(), atCreation);
}

void AnalyticsTest::launchEventOncePerStart_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("launches");
    QTest::newRow("start twice") << QStringList{u"on"_s, u"start"_s} << 1;
    QTest::newRow("on, off, on") << QStringList{u"on"_s, u"off"_s, u"on"_s} << 2;
    QTest::newRow("stop before any start") << QStringList{u"off"_s, u"on"_s} << 1;
}

// "on" opts in and starts, "off" opts out and stops, "start" starts again.
void AnalyticsTest::launchEventOncePerStart() {
    QFETCH(QStringList, steps);
    QFETCH(int, launches);
    Harness h;
    auto service = h.service();
    for (const QString& step : steps) {
        if (step == u"off") {
            h.optIn(false);
            service->stop();
        } else {
            if (step == u"on") {
                h.optIn(true);
            }
            service->start();
        }
    }
    QCOMPARE(h.eventNames(), QStringList(launches, u"app_launched"_s));
    QCOMPARE(h.crash.starts, launches);
}

void AnalyticsTest::stopFlushesCrashReporting() {
    Harness h;
    h.optIn(true);
    auto service = h.service();
    service->stop();
    QVERIFY(h.crash.flushTimeouts.isEmpty());

    service->start();
    QVERIFY(service->isStarted());
    service->stop();
    QVERIFY(!service->isStarted());
    QCOMPARE(h.crash.flushTimeouts, QList<std::chrono::milliseconds>{std::chrono::milliseconds(2000)});

    service->track(UsageEvents::searchOpened, UsageEvents::searchOpenedProperties(std::nullopt));
    service->stop();
    QCOMPARE(h.recorder.requests.size(), 1);  // app_launched only
    QCOMPARE(h.crash.flushTimeouts.size(), 1);
}

void AnalyticsTest::missingFactsFallBack() {
    Harness h;
    h.system.appVersionValue.reset();
    h.system.buildNumberValue.reset();
    h.system.hardwareModelValue.clear();
    h.optIn(true);
    h.service()->start();

    const QJsonObject systemProps = h.body(0).value(u"systemProps").toObject();
    QCOMPARE(systemProps.value(u"appVersion"), QJsonValue(u"0.0.0"_s));
    QCOMPARE(systemProps.value(u"sdkVersion"), QJsonValue(u"cindervault-linux@0.0.0"_s));
    QCOMPARE(systemProps.value(u"appBuildNumber"), QJsonValue(u"0"_s));
    QCOMPARE(systemProps.value(u"deviceModel"), QJsonValue(QString()));
    const QJsonObject props = h.body(0).value(u"props").toObject();
    QCOMPARE(props.value(u"version"), QJsonValue(u"0.0.0"_s));
    QCOMPARE(props.value(u"build"), QJsonValue(u"0"_s));
}

void AnalyticsTest::userAgentWithoutLanguageEndsInOneSpace() {
    Harness h;
    h.system.localeIdentifierValue = QStringLiteral("C");
    h.system.localeLanguageCodeValue.clear();
    h.optIn(true);
    h.service()->start();
    QCOMPARE(h.recorder.requests.at(0).header("User-Agent"), QByteArray("Linux/12.8.0 "));
}

void AnalyticsTest::sendsNothingWithoutKeyOrEndpoint_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("hasEndpoint");
    QTest::newRow("no key") << QString() << true;
    QTest::newRow("no endpoint") << appKey << false;
    QTest::newRow("neither") << QString() << false;
}

void AnalyticsTest::sendsNothingWithoutKeyOrEndpoint() {
    QFETCH(QString, key);
    QFETCH(bool, hasEndpoint);
    Harness h;
    h.optIn(true);
    auto service = h.service(h.recorder, {key, hasEndpoint ? std::optional(endpoint) : std::nullopt, {}});
    service->start();
    service->track(UsageEvents::searchOpened, UsageEvents::searchOpenedProperties(std::nullopt));
    service->stop();

    QVERIFY(h.recorder.requests.isEmpty());
    QCOMPARE(h.crash.starts, 1);
    QCOMPARE(h.crash.flushTimeouts.size(), 1);
}

void AnalyticsTest::propertyValueTypes_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("props");  // empty: the event is dropped
    QTest::newRow("string") << QVariant(u"x"_s) << QByteArray(R"({"v":"x"})");
    QTest::newRow("bool") << QVariant(false) << QByteArray(R"({"v":false})");
    QTest::newRow("int") << QVariant(-3) << QByteArray(R"({"v":-3})");
    QTest::newRow("uint") << QVariant(4000000000u) << QByteArray(R"({"v":4000000000})");
    QTest::newRow("qint64 beyond double")
        << QVariant::fromValue(qint64(9007199254740993)) << QByteArray(R"({"v":9007199254740993})");
    QTest::newRow("quint64 beyond qint64")
        << QVariant::fromValue(std::numeric_limits<quint64>::max()) << QByteArray();
    QTest::newRow("double") << QVariant(1.5) << QByteArray();
    QTest::newRow("string list") << QVariant(QStringList{u"x"_s}) << QByteArray();
    QTest::newRow("invalid") << QVariant() << QByteArray();
}

void AnalyticsTest::propertyValueTypes() {
    QFETCH(QVariant, value);
    QFETCH(QByteArray, props);
    Harness h;
    h.optIn(true);
    auto service = h.service();
    service->start();
    service->track(UsageEvents::searchOpened, {{u"v"_s, value}});

    if (props.isEmpty()) {
        QCOMPARE(h.recorder.requests.size(), 1);
    } else {
        QCOMPARE(h.recorder.requests.size(), 2);
        QVERIFY2(h.recorder.requests.at(1).body.contains(R"("props":)" + props),
                 h.recorder.requests.at(1).body);
    }
}

void AnalyticsTest::eventsCarryNoSearchTextOrTitles_data() {
    // What the search panel holds when the user runs a result.
    const QString query = QStringLiteral("quarterly budget");
    const QStringList resultTitles{QStringLiteral("Export Quarterly Budget as PDF…"),
                                   QStringLiteral("Open Recent ▸ budget-2027.ods")};
    const std::optional<QString> bundleId = QStringLiteral("org.libreoffice.LibreOffice");
    const bool chosenHasShortcut = true;

    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("search_opened") << QString(UsageEvents::searchOpened)
                                   << UsageEvents::searchOpenedProperties(bundleId)
                                   << QStringList{u"active_app_bundle_id"_s};
    QTest::newRow("search_executed") << QString(UsageEvents::searchExecuted)
                                     << UsageEvents::searchExecutedProperties(resultTitles.size(),
                                                                              query.size(), bundleId)
                                     << QStringList{u"active_app_bundle_id"_s, u"query_length"_s,
                                                    u"result_count"_s};
    QTest::newRow("menu_item_activated")
        << QString(UsageEvents::menuItemActivated)
        << UsageEvents::menuItemActivatedProperties(1, chosenHasShortcut, bundleId)
        << QStringList{u"active_app_bundle_id"_s, u"had_shortcut"_s, u"rank_position"_s};
    QTest::newRow("settings_changed") << QString(UsageEvents::settingsChanged)
                                      << UsageEvents::settingsChangedProperties(PreferenceKeys::hotkeyMode)
                                      << QStringList{u"setting_key"_s};
    QTest::newRow("update_available")
        << QString(UsageEvents::updateAvailable)
        << UsageEvents::updateProperties(QStringLiteral("1.4.2"), QStringLiteral("2.1.0"))
        << QStringList{u"current_version"_s, u"latest_version"_s};
    QTest::newRow("update_install_started")
        << QString(UsageEvents::updateInstallStarted)
        << UsageEvents::updateProperties(QStringLiteral("1.4.2"), QStringLiteral("2.1.0"))
        << QStringList{u"current_version"_s, u"latest_version"_s};
}

void AnalyticsTest::eventsCarryNoSearchTextOrTitles() {
    QFETCH(QString, name);
    QFETCH(QVariantMap, properties);
    QFETCH(QStringList, keys);
    Harness h;
    h.optIn(true);
    auto service = h.service();
    service->start();
    service->track(name, properties);

    QCOMPARE(h.recorder.requests.size(), 2);
    const QByteArray body = h.recorder.requests.at(1).body;
    QCOMPARE(sortedKeys(parsed(body).value(u"props").toObject()), keys);
    for (const char* fragment : {"quarterly", "budget", "Budget", "PDF", "Recent"}) {
        QVERIFY2(!body.contains(fragment), fragment);
    }
    QCOMPARE(sortedKeys(h.body(0).value(u"props").toObject()),
             (QStringList{u"build"_s, u"locale"_s, u"macos"_s, u"version"_s}));
}

QTEST_GUILESS_MAIN(AnalyticsTest)
#include "tst_analytics.moc"

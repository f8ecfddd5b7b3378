// One search from opening to the run being counted, over real files and real HTTP: the accessibility tree
// and the clock are the only fakes.
#include "menu/AccessibilityService.h"
#include "menu/MenuItemRunner.h"
#include "platform/linux/xdg/JsonPreferenceStore.h"
#include "platform/qt/NetworkHttpClient.h"
#include "search/SearchViewModel.h"
#include "settings/PreferenceKeys.h"
#include "support/FakeAccessibility.h"
#include "support/FakeSystemInfo.h"
#include "support/FakeWorkspace.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualClock.h"
#include "telemetry/AnalyticsService.h"
#include "telemetry/NullCrashReporting.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace cv;
using namespace cv::testing;

class OneSearchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void searchRunsAndIsCountedAndReported() {
        QTemporaryDir home;
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        LoopbackHttpServer server;
        QVERIFY(server.isListening());

        FakeAccessibility accessibility;
        accessibility.addApplication(100, R"(
File
  New            | char=n
  Export
    PDF…         | char=e mods=1
    PNG
Edit
  Undo           | char=z
)");
        FakeWorkspace workspace;
        ManualClock clock;
        FakeSystemInfo system;
        NullCrashReporting crash;
        NetworkHttpClient http;
        const RunningApplication editor{100, QStringLiteral("Editor"), QStringLiteral("org.example.editor")};

        {
            JsonPreferenceStore store;
            QCOMPARE(store.path(), home.path() + "/cindervault/preferences.json");
            Preferences preferences(store);
            preferences.writeBool(PreferenceKeys::analyticsEnabled, true);
            AnalyticsService analytics(preferences, clock, http, system, crash,
                                       {"A-DEV-0000000001", server.url("/api/v0/event"), {}});
            analytics.start();
            UsageTracker usage(preferences);
            AccessibilityService service(accessibility, workspace, clock, {0, ShortcutStyle::Desktop});
            MenuItemRunner runner(accessibility, usage, clock);
            int dismissed = 0;
            SearchViewModel model({service, usage, analytics, runner}, editor, [&] { ++dismissed; });
            QTRY_VERIFY(!model.isLoading());

            model.setSearchText("exp");
            QCOMPARE(model.filteredItems().size(), 2);  // PDF… and PNG through their path
            model.moveSelection(+1);
            const MenuItem chosen = *model.filteredItems().at(1).item;
            QCOMPARE(chosen.title, QStringLiteral("PNG"));
            model.executeSelected();
            QCOMPARE(dismissed, 1);

            QSignalSpy finished(&runner, &MenuItemRunner::finished);
            clock.advance(SearchViewModel::pressDelay);
            QTRY_COMPARE(finished.size(), 1);
            QCOMPARE(accessibility.presses().size(), 1);
            QVERIFY(server.waitForRequests(3));
        }

        // The wire: app_launched, then the two events of the run, with their typed properties.
        const QList<LoopbackHttpServer::Request>& requests = server.requests();
        QStringList names;
        for (const auto& request : requests) {
            QCOMPARE(request.method, QByteArray("POST"));
            QCOMPARE(request.path, QStringLiteral("/api/v0/event"));
            QCOMPARE(request.header("App-Key"), QByteArray("A-DEV-0000000001"));
            // Nothing typed and no menu title leaves the machine.
            QVERIFY(!request.body.contains("exp"));
            QVERIFY(!request.body.contains("PNG"));
            QVERIFY(!request.body.contains("Export"));
            names << QJsonDocument::fromJson(request.body).object().value("eventName").toString();
        }
        QCOMPARE(names, QStringList({"app_launched", "search_executed", "menu_item_activated"}));
        const QJsonObject executed =
            QJsonDocument::fromJson(requests[1].body).object().value("props").toObject();
        QCOMPARE(executed.value("result_count").toInteger(), 2);
        QCOMPARE(executed.value("query_length").toInteger(), 3);
        const QJsonObject activated =
            QJsonDocument::fromJson(requests[2].body).object().value("props").toObject();
        QCOMPARE(activated.value("rank_position").toInteger(), 1);
        QCOMPARE(activated.value("had_shortcut").toBool(true), false);
        QCOMPARE(activated.value("active_app_bundle_id").toString(), QStringLiteral("org.example.editor"));

        // The run survives a restart.
        JsonPreferenceStore reopened;
        Preferences preferences(reopened);
        QCOMPARE(UsageTracker(preferences).count("org.example.editor", "File → Export → PNG"), 1);
    }
};

QTEST_GUILESS_MAIN(OneSearchTest)
#include "tst_onesearch.moc"

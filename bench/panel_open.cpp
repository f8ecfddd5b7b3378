// How fast the panel answers the gesture: from the activation (the double tap's second release has been
// handed to the main thread) to the panel being shown on screen, and to the first ranked list of a real
// application with about 600 menu items (the Qt fixture), next to the time of the menu read alone.
// Run inside a desktop session: scripts/headless-session build/release/bench/bench_panel_open
#include "menu/MenuItemRunner.h"
#include "panel/SearchPanel.h"
#include "panel/SearchPanelController.h"
#include "support/MemoryPreferenceStore.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/X11WindowSystem.h"
#include "platform/linux/X11Workspace.h"
#include "platform/qt/SystemClock.h"
#include "search/UsageTracker.h"
#include "telemetry/EventTracker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace cv;

namespace {

class NoEvents : public EventTracker {
public:
    void track(const QString&, const QVariantMap&) override {}
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QString fixturePath =
        qEnvironmentVariable("CINDERVAULT_FIXTURE", QStringLiteral(CINDERVAULT_FIXTURE_PATH));
    QProcess fixture;
    fixture.start(fixturePath, {QStringLiteral("--items"), QStringLiteral("600")});
    if (!fixture.waitForStarted(5000) || !fixture.waitForReadyRead(10000)) {
        std::fprintf(stderr, "bench_panel_open: cannot start the fixture %s\n", qPrintable(fixturePath));
        return 1;
    }
    QTest::qWait(500);
    const RunningApplication target{pid_t(fixture.processId()), QStringLiteral("Fixture"), std::nullopt};

    AtspiAccessibility accessibility;
    X11Workspace workspace;
    X11WindowSystem windowSystem;
    SystemClock clock;
    testing::MemoryPreferenceStore store;
    Preferences preferences(store);
    UsageTracker usage(preferences);
    NoEvents events;
    MenuItemRunner runner(accessibility, usage, clock);

    std::vector<double> shown, listed, readAlone;
    qsizetype items = 0;
    for (int run = 0; run < 10; ++run) {
        {
            // A fresh service each time, as after the two-second cache has run out.
            AccessibilityService menus(accessibility, workspace, clock);
            QElapsedTimer timer;
            timer.start();
            items = menus.getMenuItems(target).size();
            readAlone.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        AccessibilityService menus(accessibility, workspace, clock);
        SearchPanelController controller({{menus, usage, events, runner}, workspace, windowSystem, clock},
                                         target);
        QElapsedTimer timer;
        timer.start();
        controller.show();
        if (!QTest::qWaitForWindowExposed(controller.panel())) {
            std::fprintf(stderr, "bench_panel_open: the panel did not show\n");
            return 1;
        }
        shown.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!QTest::qWaitFor([&] { return !controller.searchViewModel()->isLoading(); }, 5000)) {
            std::fprintf(stderr, "bench_panel_open: the menus were not read\n");
            return 1;
        }
        listed.push_back(double(timer.nsecsElapsed()) / 1e6);
        controller.dismiss();
        QTest::qWait(200);
    }
    std::printf("items read: %lld\n", qlonglong(items));
    std::printf("panel shown:        median %.1f ms (goal 50 ms)\n", median(shown));
    std::printf("first ranked list:  median %.1f ms (goal: read + 20 ms)\n", median(listed));
    std::printf("menu read alone:    median %.1f ms\n", median(readAlone));
    fixture.terminate();
    fixture.waitForFinished(3000);
    return 0;
}

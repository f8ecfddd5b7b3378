#pragma once

#include "panel/SearchPanelController.h"
#include "panel/SearchView.h"
#include "support/FakeWindowSystem.h"
#include "support/SearchFixture.h"

#include <QTest>

#include <memory>

namespace cv::testing {

// A search panel over the fakes of SearchFixture, for the editor application.
struct PanelFixture : SearchFixture {
    FakeWindowSystem windowSystem;

    SearchPanelController::Services panelServices() {
        return {{service, usage, events, runner}, workspace, windowSystem, clock};
    }

    std::unique_ptr<SearchPanelController> makeController(
        std::optional<RunningApplication> target = editor()) {
        return std::make_unique<SearchPanelController>(panelServices(), std::move(target));
    }

    // A shown, active panel whose items have been read and whose field has been given the keyboard.
    std::unique_ptr<SearchPanelController> showLoaded(std::optional<RunningApplication> target = editor()) {
        auto controller = makeController(std::move(target));
        controller->show();
        const bool active = QTest::qWaitForWindowActive(controller->panel());
        const bool loaded = QTest::qWaitFor([&] { return !controller->searchViewModel()->isLoading(); });
        if (!active || !loaded) {
            qWarning("the panel did not come up: active %d, loaded %d", active, loaded);
        }
        clock.advance(SearchView::focusDelay);
        return controller;
    }
};

}  // namespace cv::testing

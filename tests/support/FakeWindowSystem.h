#pragma once

#include "platform/WindowSystem.h"

#include <QList>

namespace cv::testing {

class FakeWindowSystem : public WindowSystem {
public:
    bool isCompositing() override { return compositing; }
    void showOnAllDesktops(quintptr windowId) override { onAllDesktops.append(windowId); }

    bool compositing = true;
    QList<quintptr> onAllDesktops;
};

}  // namespace cv::testing

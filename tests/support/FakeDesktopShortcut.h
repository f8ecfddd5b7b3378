#pragma once

#include "platform/DesktopShortcut.h"

#include <QList>

namespace cv::testing {

// A desktop whose shortcut service the test plays: it records the requests and answers when told to.
class FakeDesktopShortcut : public DesktopShortcut {
public:
    std::optional<QString> installed;
    QList<Request> requests;

    std::optional<QString> installedBinding() const override { return installed; }
    void bind(const Request& request) override { requests.append(request); }

    void press(const QString& id) { Q_EMIT activated(id); }
};

}  // namespace cv::testing

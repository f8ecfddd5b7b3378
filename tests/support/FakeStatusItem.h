#pragma once

#include "app/StatusItem.h"

#include <QMenu>
#include <QPointer>

namespace cv::testing {

// A status item that remembers what the shell set on it; `available` plays a desktop with or without a tray.
class FakeStatusItem : public StatusItem {
public:
    bool available = true;
    bool visible = false;
    QPointer<QMenu> menu;
    QString description;
    int menusSet = 0;

    bool isAvailable() const override { return available; }
    void setVisible(bool shown) override { visible = shown; }
    bool isVisible() const override { return visible; }
    void setMenu(QMenu* replacement) override {
        menu = replacement;
        ++menusSet;
    }
    void setIcon(const QIcon&, const QString& text) override { description = text; }

    // The user clicks the icon.
    void click() { Q_EMIT clicked(); }
    // The desktop's tray comes or goes.
    void setAvailable(bool shown) {
        available = shown;
        Q_EMIT availabilityChanged();
    }
};

}  // namespace cv::testing

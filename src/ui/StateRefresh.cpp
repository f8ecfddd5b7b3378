#include "ui/StateRefresh.h"

#include <QEvent>
#include <QWidget>

namespace cv {

namespace {

class StateRefresher : public QObject {
public:
    StateRefresher(QWidget& widget, std::function<void()> refresh)
        : QObject(&widget), widget_(widget), refresh_(std::move(refresh)) {
        widget.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool shown = event->type() == QEvent::Show;
        const bool activated = event->type() == QEvent::ActivationChange && widget_.isActiveWindow();
        if (watched == &widget_ && (shown || activated)) {
            refresh_();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& widget_;
    std::function<void()> refresh_;
};

}  // namespace

void refreshWhenShownOrActivated(QWidget& widget, std::function<void()> refresh) {
    new StateRefresher(widget, std::move(refresh));
}

}  // namespace cv

#include "panel/SelectionScroller.h"

#include <QEasingCurve>
#include <QListView>
#include <QPropertyAnimation>
#include <QScrollBar>

namespace cv {

namespace {

// The ease-out timing curve: fast at first, settling gently.
QEasingCurve easeOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

}  // namespace

SelectionScroller::SelectionScroller(QListView& list)
    : QObject(&list)
    , list_(list)
    , animation_(new QPropertyAnimation(list.verticalScrollBar(), "value", this)) {
    animation_->setDuration(durationMs);
    animation_->setEasingCurve(easeOut());
}

void SelectionScroller::centre(int row) {
    const QModelIndex index = list_.model() ? list_.model()->index(row, 0) : QModelIndex();
    if (!index.isValid()) {
        return;
    }
    QScrollBar* bar = list_.verticalScrollBar();
    const int offset = list_.visualRect(index).center().y() - list_.viewport()->height() / 2;
    const int target = qBound(bar->minimum(), bar->value() + offset, bar->maximum());
    animation_->stop();
    if (target == bar->value()) {
        return;
    }
    animation_->setStartValue(bar->value());
    animation_->setEndValue(target);
    animation_->start();
}

}  // namespace cv

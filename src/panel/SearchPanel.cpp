#include "panel/SearchPanel.h"

#include "panel/PanelGeometry.h"

#include <QCloseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>
#include <QWindow>

namespace cv {

namespace {

Qt::WindowType panelWindowType = Qt::Tool;

}  // namespace

void SearchPanel::setWindowType(Qt::WindowType type) {
    panelWindowType = type;
}

SearchPanel::SearchPanel(const QRect& frame, Backdrop backdrop)
    : QWidget(nullptr, panelWindowType | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , backdrop_(backdrop) {
    setObjectName(QStringLiteral("searchPanel"));
    setAccessibleName(QStringLiteral("Cindervault search"));
    setAttribute(Qt::WA_TranslucentBackground, backdrop == Backdrop::translucent);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(frame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void SearchPanel::setContentView(QWidget* content) {
    content->setParent(this);
    layout()->addWidget(content);
}

void SearchPanel::keyPressEvent(QKeyEvent* event) {
    event->accept();
}

void SearchPanel::mousePressEvent(QMouseEvent* event) {
    // Presses that no view took landed on the background.
    if (event->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
    }
    event->accept();
}

void SearchPanel::closeEvent(QCloseEvent* event) {
    // The controller decides when the panel goes; it is told instead.
    event->ignore();
    Q_EMIT closeRequested();
}

void SearchPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (backdrop_ == Backdrop::opaque) {
        // Without a compositor the window itself takes the card's rounded shape.
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), searchPanelCornerRadius, searchPanelCornerRadius);
        setMask(QRegion(card.toFillPolygon().toPolygon()));
    }
}

}  // namespace cv

#include "ui/LinkLabel.h"

#include "ui/Labels.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace cv {

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(text);
}

void LinkLabel::setLook(const QFont& font, const QColor& color) {
    QFont linkFont = font;
    linkFont.setUnderline(underMouse());
    setLabelLook(*this, linkFont, color);
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Like a button: a press dragged off the link and released elsewhere does nothing.
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click) {
        Q_EMIT activated();
    }
}

void LinkLabel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            Q_EMIT activated();
            return;
        default:
            QLabel::keyPressEvent(event);
    }
}

void LinkLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    setUnderlined(true);
}

void LinkLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    setUnderlined(false);
}

void LinkLabel::setUnderlined(bool underlined) {
    QFont linkFont = font();
    linkFont.setUnderline(underlined);
    setFont(linkFont);
}

}  // namespace cv

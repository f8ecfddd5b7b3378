#include "ui/Symbol.h"

#include <QPainter>
#include <QPainterPath>

namespace cv {

namespace {

// Each drawing works in a unit square; the painter is scaled to the pixmap.
void drawTextMagnifyingGlass(QPainter& painter, const QColor& color) {
    painter.setPen(QPen(color, 0.075, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(0.1, 0.16), QPointF(0.86, 0.16));
    painter.drawLine(QPointF(0.1, 0.36), QPointF(0.4, 0.36));
    painter.drawLine(QPointF(0.1, 0.56), QPointF(0.32, 0.56));
    painter.drawLine(QPointF(0.1, 0.76), QPointF(0.32, 0.76));
    painter.drawEllipse(QPointF(0.63, 0.6), 0.19, 0.19);
    painter.drawLine(QPointF(0.77, 0.74), QPointF(0.92, 0.89));
}

// A filled circle of `radius`, then the painter set to cut strokes out of it.
void fillCircleForCutOut(QPainter& painter, const QColor& color, qreal radius) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QPointF(0.5, 0.5), radius, radius);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(QPen(Qt::black, 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
}

void drawCheckmarkCircleFill(QPainter& painter, const QColor& color) {
    fillCircleForCutOut(painter, color, 0.46);
    const QPointF check[] = {{0.29, 0.52}, {0.44, 0.67}, {0.72, 0.36}};
    painter.drawPolyline(check, 3);
}

void drawLockShield(QPainter& painter, const QColor& color) {
    QPainterPath shield;
    shield.moveTo(0.5, 0.05);
    shield.cubicTo(0.62, 0.13, 0.76, 0.17, 0.87, 0.18);
    shield.lineTo(0.87, 0.48);
    shield.cubicTo(0.87, 0.72, 0.7, 0.87, 0.5, 0.95);
    shield.cubicTo(0.3, 0.87, 0.13, 0.72, 0.13, 0.48);
    shield.lineTo(0.13, 0.18);
    shield.cubicTo(0.24, 0.17, 0.38, 0.13, 0.5, 0.05);
    shield.closeSubpath();
    painter.setPen(QPen(color, 0.07, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shield);

    painter.setPen(QPen(color, 0.06, Qt::SolidLine, Qt::FlatCap));
    painter.drawArc(QRectF(0.4, 0.31, 0.2, 0.24), 0, 180 * 16);
    painter.drawLine(QPointF(0.4, 0.43), QPointF(0.4, 0.48));
    painter.drawLine(QPointF(0.6, 0.43), QPointF(0.6, 0.48));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(0.34, 0.47, 0.32, 0.24), 0.04, 0.04);
}

void drawMagnifyingGlass(QPainter& painter, const QColor& color) {
    painter.setPen(QPen(color, 0.1, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(0.41, 0.41), 0.3, 0.3);
    painter.drawLine(QPointF(0.63, 0.63), QPointF(0.88, 0.88));
}

void drawXmarkCircleFill(QPainter& painter, const QColor& color) {
    fillCircleForCutOut(painter, color, 0.42);
    painter.drawLine(QPointF(0.34, 0.34), QPointF(0.66, 0.66));
    painter.drawLine(QPointF(0.66, 0.34), QPointF(0.34, 0.66));
}

void drawArrowDownCircleFill(QPainter& painter, const QColor& color) {
    fillCircleForCutOut(painter, color, 0.46);
    painter.drawLine(QPointF(0.5, 0.27), QPointF(0.5, 0.7));
    const QPointF head[] = {{0.33, 0.54}, {0.5, 0.71}, {0.67, 0.54}};
    painter.drawPolyline(head, 3);
}

}  // namespace

QPixmap symbolPixmap(Symbol symbol, int size, const QColor& color, qreal devicePixelRatio) {
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixels, pixels);
    switch (symbol) {
        case Symbol::TextMagnifyingGlass:
            drawTextMagnifyingGlass(painter, color);
            break;
        case Symbol::CheckmarkCircleFill:
            drawCheckmarkCircleFill(painter, color);
            break;
        case Symbol::LockShield:
            drawLockShield(painter, color);
            break;
        case Symbol::MagnifyingGlass:
            drawMagnifyingGlass(painter, color);
            break;
        case Symbol::XmarkCircleFill:
            drawXmarkCircleFill(painter, color);
            break;
        case Symbol::ArrowDownCircleFill:
            drawArrowDownCircleFill(painter, color);
            break;
    }
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

}  // namespace cv

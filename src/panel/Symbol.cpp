#include "panel/Symbol.h"

#include <QPainter>
#include <QPainterPath>

namespace cv {

namespace {

void drawMagnifyingGlass(QPainter& painter, qreal size, const QColor& color) {
    const qreal stroke = qMax(1.5, size / 10);
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const qreal lens = size * 0.62;
    const QRectF circle(size * 0.1, size * 0.1, lens, lens);
    painter.drawEllipse(circle);
    const QPointF rim = circle.center() + QPointF(lens / 2, lens / 2) * 0.7071;
    painter.drawLine(rim, QPointF(size * 0.88, size * 0.88));
}

void drawClearFieldFilled(QPainter& painter, qreal size, const QColor& color) {
    // A filled disc with the cross cut out of it, so that whatever lies below shows through the cross.
    const QRectF disc(size * 0.08, size * 0.08, size * 0.84, size * 0.84);
    const qreal arm = disc.width() * 0.2;
    const QPointF centre = disc.center();
    QPainterPathStroker stroker;
    stroker.setWidth(qMax(1.4, size / 11));
    stroker.setCapStyle(Qt::RoundCap);
    QPainterPath cross;
    cross.moveTo(centre + QPointF(-arm, -arm));
    cross.lineTo(centre + QPointF(arm, arm));
    cross.moveTo(centre + QPointF(arm, -arm));
    cross.lineTo(centre + QPointF(-arm, arm));
    QPainterPath shape;
    shape.addEllipse(disc);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(shape.subtracted(stroker.createStroke(cross)));
}

}  // namespace

QPixmap symbolPixmap(Symbol symbol, int size, const QColor& color, qreal devicePixelRatio) {
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (symbol) {
        case Symbol::magnifyingGlass:
            drawMagnifyingGlass(painter, size, color);
            break;
        case Symbol::clearFieldFilled:
            drawClearFieldFilled(painter, size, color);
            break;
    }
    return pixmap;
}

}  // namespace cv

#include "panel/PanelGeometry.h"

namespace cv {

QRectF searchPanelFrame(const QRectF& available) {
    const QPointF centre = available.center() - QPointF(0, searchPanelLift);
    QRectF frame(QPointF(), searchPanelSize);
    frame.moveCenter(centre);
    return frame;
}

}  // namespace cv

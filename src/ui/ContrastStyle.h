#pragma once

#include <QProxyStyle>

namespace cv {

// The light and dark looks' style: Fusion, but with check box and radio button outlines that stand out from
// the window (Fusion draws them a shade darker than the window, all but invisible on a dark one).
class ContrastStyle : public QProxyStyle {
    Q_OBJECT
public:
    ContrastStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace cv

#include "panel/ColorRole.h"

namespace cv {

QColor roleColor(ColorRole role, const QPalette& palette) {
    const auto text = [&palette](qreal opacity) {
        QColor color = palette.color(QPalette::WindowText);
        color.setAlphaF(float(opacity));
        return color;
    };
    switch (role) {
        case ColorRole::primary:
            return text(1.0);
        case ColorRole::secondary:
            return text(0.5);
        case ColorRole::tertiary:
            return text(0.26);
        case ColorRole::quaternary:
            return text(0.1);
        case ColorRole::separator:
            return text(0.12);
        case ColorRole::accent:
            return palette.color(QPalette::Highlight);
    }
    return palette.color(QPalette::WindowText);
}

}  // namespace cv

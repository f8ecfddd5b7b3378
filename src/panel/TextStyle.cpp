#include "panel/TextStyle.h"

#include <QApplication>

#include <array>

namespace cv {

namespace {

struct StyleMetrics {
    TextStyle style;
    qreal points;  // with a 13-point body
    QFont::Weight weight;
};

constexpr qreal bodyPoints = 13;

// In the order of TextStyle.
constexpr std::array<StyleMetrics, 11> styles = {{
    {TextStyle::largeTitle, 26, QFont::Normal},
    {TextStyle::title, 22, QFont::Normal},
    {TextStyle::title2, 17, QFont::Normal},
    {TextStyle::title3, 15, QFont::Normal},
    {TextStyle::headline, 13, QFont::DemiBold},
    {TextStyle::body, 13, QFont::Normal},
    {TextStyle::callout, 12, QFont::Normal},
    {TextStyle::subheadline, 11, QFont::Normal},
    {TextStyle::footnote, 10, QFont::Normal},
    {TextStyle::caption, 10, QFont::Normal},
    {TextStyle::caption2, 10, QFont::Normal},
}};

constexpr bool inOrder() {
    for (size_t i = 0; i < styles.size(); ++i) {
        if (size_t(styles[i].style) != i) {
            return false;
        }
    }
    return true;
}
static_assert(inOrder() && styles.size() == size_t(TextStyle::caption2) + 1);

}  // namespace

QFont textFont(TextStyle style) {
    return textFont(style, QApplication::font());
}

QFont textFont(TextStyle style, const QFont& desktopFont) {
    const StyleMetrics& metrics = styles[size_t(style)];
    const qreal scale = metrics.points / bodyPoints;
    QFont font = desktopFont;
    if (desktopFont.pointSizeF() > 0) {
        font.setPointSizeF(desktopFont.pointSizeF() * scale);
    } else {
        font.setPixelSize(qMax(1, qRound(desktopFont.pixelSize() * scale)));
    }
    font.setWeight(metrics.weight);
    return font;
}

}  // namespace cv

#include "ui/TextStyle.h"

#include <cmath>

namespace cv {

namespace {

struct FontStyle {
    qreal scale;  // of the desktop font
    QFont::Weight weight;
};

// The macOS ladder relative to its 13-point body text (title 22, title2 17, callout 12, caption 10), pressed
// together at the small end: desktop body text is smaller to begin with, and caption must stay readable.
FontStyle fontStyle(TextRole role) {
    switch (role) {
        case TextRole::Title:
            return {1.6, QFont::Normal};
        case TextRole::Title2:
            return {1.3, QFont::Normal};
        case TextRole::Headline:
            return {1.0, QFont::DemiBold};
        case TextRole::Body:
            return {1.0, QFont::Normal};
        case TextRole::Callout:
            return {0.95, QFont::Normal};
        case TextRole::Subheadline:
            return {0.9, QFont::Normal};
        case TextRole::Caption:
            return {0.85, QFont::Normal};
        case TextRole::Caption2:
            return {0.8, QFont::Normal};
    }
    return {1.0, QFont::Normal};
}

QColor mixed(const QColor& from, const QColor& to, qreal amount) {
    const auto channel = [amount](float a, float b) { return a + (b - a) * float(amount); };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()));
}

// A colour's relative luminance, 0 (black) to 1 (white), as WCAG defines it.
qreal relativeLuminance(const QColor& color) {
    const auto linear = [](qreal channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

}  // namespace

QColor blended(const QColor& under, const QColor& over, qreal opacity) {
    return mixed(under, over, opacity);
}

qreal contrastRatio(const QColor& a, const QColor& b) {
    const qreal la = relativeLuminance(a);
    const qreal lb = relativeLuminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor withContrast(const QColor& color, const QColor& against, qreal minimum) {
    const QColor pole = contrastRatio(Qt::black, against) > contrastRatio(Qt::white, against)
                            ? QColor(Qt::black)
                            : QColor(Qt::white);
    // In small steps: a colour on the far side of `against` first loses contrast on its way to the pole.
    constexpr int steps = 64;
    for (int step = 0; step < steps; ++step) {
        const QColor moved = mixed(color, pole, qreal(step) / steps);
        if (contrastRatio(moved, against) >= minimum) {
            return moved;
        }
    }
    return pole;
}

QFont roleFont(TextRole role, const QFont& base) {
    const FontStyle style = fontStyle(role);
    QFont font = base;
    if (base.pointSizeF() > 0) {
        font.setPointSizeF(base.pointSizeF() * style.scale);
    } else {
        font.setPixelSize(qRound(base.pixelSize() * style.scale));
    }
    font.setWeight(style.weight);
    return font;
}

bool isDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF();
}

namespace {

// The colour a role starts from, before it is made readable.
QColor roleHue(ColorRole role, const QPalette& palette) {
    const QColor text = palette.color(QPalette::WindowText);
    const QColor window = palette.color(QPalette::Window);
    const bool dark = isDarkPalette(palette);
    switch (role) {
        case ColorRole::Primary:
            return text;
        case ColorRole::Secondary:
            return mixed(text, window, 0.35);
        case ColorRole::Tertiary:
            return mixed(text, window, 0.55);
        case ColorRole::Quaternary:
            return mixed(text, window, 0.88);
        case ColorRole::Separator:
            return mixed(text, window, 0.8);
        case ColorRole::Accent:
            return palette.color(QPalette::Highlight);
        case ColorRole::Link:
            return palette.color(QPalette::Link);
        // The system colours of either theme, darkened or brightened below as the window needs.
        case ColorRole::Success:
            return dark ? QColor(0x32, 0xd7, 0x4b) : QColor(0x1f, 0x8a, 0x3a);
        case ColorRole::Warning:
            return dark ? QColor(0xff, 0x9f, 0x0a) : QColor(0xc9, 0x5c, 0x00);
        case ColorRole::Failure:
            return dark ? QColor(0xff, 0x45, 0x3a) : QColor(0xd7, 0x30, 0x2a);
    }
    return text;
}

bool isFill(ColorRole role) {
    return role == ColorRole::Quaternary || role == ColorRole::Separator || role == ColorRole::Accent;
}

}  // namespace

QColor roleColor(ColorRole role, const QPalette& palette) {
    // Above the least ratio: the antialiased strokes of small text come out lighter than their colour.
    constexpr qreal aimedContrast = normalTextContrast + 0.5;
    const QColor hue = roleHue(role, palette);
    return isFill(role) ? hue : withContrast(hue, palette.color(QPalette::Window), aimedContrast);
}

}  // namespace cv

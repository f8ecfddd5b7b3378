#include "ui/TextStyle.h"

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

}  // namespace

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

QColor roleColor(ColorRole role, const QPalette& palette) {
    const QColor text = palette.color(QPalette::WindowText);
    const QColor window = palette.color(QPalette::Window);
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
        case ColorRole::Success:
            // The system green of either theme: dark enough on white, bright enough on near-black.
            return isDarkPalette(palette) ? QColor(0x32, 0xd7, 0x4b) : QColor(0x1f, 0x8a, 0x3a);
        case ColorRole::Failure:
            // The system red, the same way.
            return isDarkPalette(palette) ? QColor(0xff, 0x45, 0x3a) : QColor(0xd7, 0x30, 0x2a);
    }
    return text;
}

}  // namespace cv

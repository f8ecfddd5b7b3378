#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

namespace cv {

// The text styles the windows are described in, made from the desktop's font and palette so that every window
// follows the user's font size and light or dark theme.
enum class TextRole { Title, Title2, Headline, Body, Callout, Subheadline, Caption, Caption2 };
// Primary to Tertiary, Link, Success, Warning and Failure are text colours, each readable on the window (at
// least normalTextContrast); Quaternary and Separator are fills and lines; Accent is the selection's fill.
enum class ColorRole {
    Primary,
    Secondary,
    Tertiary,
    Quaternary,
    Separator,
    Accent,
    Link,
    Success,
    Warning,
    Failure
};

// The least contrast ratios a text and a control's indicator need on their background (WCAG AA).
inline constexpr qreal normalTextContrast = 4.5;
inline constexpr qreal largeTextContrast = 3.0;
inline constexpr qreal indicatorContrast = 3.0;

// `base` (the desktop font) sized and weighted for the role.
QFont roleFont(TextRole role, const QFont& base);
// An opaque colour for the role on `palette`'s window background.
QColor roleColor(ColorRole role, const QPalette& palette);
// Whether `palette` is a dark theme: light text on a dark window.
bool isDarkPalette(const QPalette& palette);

// `over` laid at `opacity` (0 to 1) on `under`, as one opaque colour.
QColor blended(const QColor& under, const QColor& over, qreal opacity);
// The contrast ratio of two opaque colours, 1 (none) to 21 (black on white), as WCAG defines it.
qreal contrastRatio(const QColor& a, const QColor& b);
// `color`, moved towards black or white (whichever `against` lies further from) just far enough to have
// `minimum` contrast with `against`; unchanged when it has that already.
QColor withContrast(const QColor& color, const QColor& against, qreal minimum = normalTextContrast);

}  // namespace cv

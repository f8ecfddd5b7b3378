#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

namespace cv {

// The text styles the windows are described in, made from the desktop's font and palette so that every window
// follows the user's font size and light or dark theme.
enum class TextRole { Title, Title2, Headline, Body, Callout, Subheadline, Caption, Caption2 };
enum class ColorRole { Primary, Secondary, Tertiary, Quaternary, Separator, Accent, Success, Failure };

// `base` (the desktop font) sized and weighted for the role.
QFont roleFont(TextRole role, const QFont& base);
// An opaque colour for the role on `palette`'s window background.
QColor roleColor(ColorRole role, const QPalette& palette);
// Whether `palette` is a dark theme: light text on a dark window.
bool isDarkPalette(const QPalette& palette);

}  // namespace cv

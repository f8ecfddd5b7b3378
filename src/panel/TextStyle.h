#pragma once

#include <QFont>

namespace cv {

// The text roles the windows are laid out with, after the desktop's own font: body is the desktop font as
// it stands, the other roles are sized from it in the proportions of a 13-point body.
enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    body,
    callout,
    subheadline,
    footnote,
    caption,
    caption2,
};

// The font of `style`, derived from `desktopFont` (the application's font when none is given).
QFont textFont(TextStyle style);
QFont textFont(TextStyle style, const QFont& desktopFont);

}  // namespace cv

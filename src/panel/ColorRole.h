#pragma once

#include <QColor>
#include <QPalette>

namespace cv {

// The colours the windows are drawn with, taken from the palette, so that light and dark themes both
// hold: the text levels are the window-text colour at falling opacity, the accent is the selection colour.
enum class ColorRole {
    primary,
    secondary,
    tertiary,
    quaternary,
    separator,
    accent,
};

QColor roleColor(ColorRole role, const QPalette& palette);

}  // namespace cv

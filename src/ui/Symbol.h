#pragma once

#include <QColor>
#include <QPixmap>

namespace cv {

// The symbols the windows show, named after the system symbols they stand for. They are drawn here rather
// than taken from the icon theme: themes differ in what they hold, and a symbol must take the colour of its
// role (accent, green) in light and dark themes alike.
enum class Symbol {
    TextMagnifyingGlass,  // lines of text with a magnifying glass
    CheckmarkCircleFill,  // a filled circle with the check mark cut out
    LockShield,           // a shield outline holding a padlock
    MagnifyingGlass,      // a magnifying glass
    XmarkCircleFill,      // a filled circle with a cross cut out
    ArrowDownCircleFill,  // a filled circle with a downward arrow cut out
};

// `symbol` in `color` on a transparent square of `size` logical pixels, sharp at `devicePixelRatio`.
QPixmap symbolPixmap(Symbol symbol, int size, const QColor& color, qreal devicePixelRatio);

}  // namespace cv

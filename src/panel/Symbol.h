#pragma once

#include <QColor>
#include <QPixmap>

namespace cv {

// The symbols the panel shows, drawn here in any colour: themed icons would not take the colour the
// layout asks for.
enum class Symbol {
    magnifyingGlass,   // "magnifyingglass"
    clearFieldFilled,  // "xmark.circle.fill"
};

// The symbol in a square of `size` device-independent pixels, for a screen of `devicePixelRatio`.
QPixmap symbolPixmap(Symbol symbol, int size, const QColor& color, qreal devicePixelRatio);

}  // namespace cv

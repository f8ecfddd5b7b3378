#pragma once

#include "ui/TextStyle.h"

#include <QPalette>

#include <optional>

class QWidget;

namespace cv {

// The look a widget keeps: a text role's font (none: its own font is left alone) and a colour role for one of
// its palette's roles, readable on another of them.
struct RoleLookSpec {
    std::optional<TextRole> font;
    ColorRole color = ColorRole::Primary;
    QPalette::ColorRole target = QPalette::WindowText;
    QPalette::ColorRole background = QPalette::Window;
};

// Gives `widget` the look and keeps it, made anew from its parent's font and palette whenever those change: a
// theme switched while the window is open, another desktop font. Lives as long as the widget.
void keepRoleLook(QWidget& widget, const RoleLookSpec& spec);

// The colour `role` has on `palette`'s `background` role instead of its window.
QColor roleColorOn(ColorRole role, const QPalette& palette, QPalette::ColorRole background);

}  // namespace cv

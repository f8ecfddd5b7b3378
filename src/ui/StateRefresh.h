#pragma once

#include <functional>

class QWidget;

namespace cv {

// Calls `refresh` whenever `widget` is shown and whenever its window becomes active: for a widget showing
// state that others may change meanwhile (the desktop's settings). Lives as long as the widget.
void refreshWhenShownOrActivated(QWidget& widget, std::function<void()> refresh);

}  // namespace cv

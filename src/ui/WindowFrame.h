#pragma once

class QWidget;

namespace cv {

// Centres `window` on the primary screen, when there is one.
void centreOnPrimaryScreen(QWidget& window);

// Shows `window` in front and gives it the keyboard.
void presentInFront(QWidget& window);

// Centres `window`, shows it in front and gives it the keyboard.
void presentCentred(QWidget& window);

// Fixes `window` at `width` and the height `content` needs at that width, but at least `minimumHeight` and
// at most `maximumHeight`.
void fixSizeToContent(QWidget& window, const QWidget& content, int width, int minimumHeight,
                      int maximumHeight = 1 << 24);

// The tallest a window may be on the primary screen, frame and panels left out; none without a screen.
int tallestWindowHeight();

}  // namespace cv

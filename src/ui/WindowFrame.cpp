#include "ui/WindowFrame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace cv {

void centreOnPrimaryScreen(QWidget& window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

void presentInFront(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

void presentCentred(QWidget& window) {
    centreOnPrimaryScreen(window);
    presentInFront(window);
}

void fixSizeToContent(QWidget& window, const QWidget& content, int width, int minimumHeight,
                      int maximumHeight) {
    const int contentHeight =
        content.hasHeightForWidth() ? content.heightForWidth(width) : content.minimumSizeHint().height();
    window.setFixedSize(width, qMin(maximumHeight, qMax(minimumHeight, contentHeight)));
}

int tallestWindowHeight() {
    constexpr int titleBarAllowance = 48;  // the frame's title bar is outside the window's own height
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().height() - titleBarAllowance : 1 << 24;
}

}  // namespace cv

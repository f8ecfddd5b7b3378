#pragma once

#include <QWidget>

namespace cv {

// The floating search window: frameless, above other windows, a tool window that takes the keyboard and
// stays out of the task bar. It is made from its frame alone; whether it is translucent depends only on
// whether a compositor can show it so. Dragging its background moves it. Keys that no view inside it
// takes end here, silently.
class SearchPanel : public QWidget {
    Q_OBJECT
public:
    enum class Backdrop { translucent, opaque };

    SearchPanel(const QRect& frame, Backdrop backdrop);

    // The kind of window panels are made as: Qt::Tool unless the start-up chose before the first one. Under
    // XWayland a compositor gives the keyboard to a new dialog, but not to a new tool window.
    static void setWindowType(Qt::WindowType type);

    // The panel's content, filling it; the panel takes ownership.
    void setContentView(QWidget* content);

Q_SIGNALS:
    // The window system asked to close the panel (the window manager's close command).
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Backdrop backdrop_;
};

}  // namespace cv

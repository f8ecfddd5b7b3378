#pragma once

#include "app/AboutView.h"

#include <QWidget>

namespace cv {

// The About window: titled "About Cindervault", closable, not resizable, 340 wide and at least 420 tall
// (taller only when the desktop's font needs it). It shows an AboutView and has no actions besides its links.
// Closing it only hides it. Main thread.
class AboutWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int windowWidth = 340;
    static constexpr int minimumWindowHeight = 420;

    AboutWindow(const AboutContent& content, UrlOpener openUrl, QWidget* parent = nullptr);

    // Centres the window on the primary screen, shows it in front and gives it the keyboard.
    void present();

protected:
    void changeEvent(QEvent* event) override;

private:
    void fitToContent();

    AboutView* view_;
};

}  // namespace cv

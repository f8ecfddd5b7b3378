#pragma once

#include "platform/Accessibility.h"
#include "platform/Clock.h"

#include <QWidget>

#include <chrono>

namespace cv {

class OnboardingView;

// The first-run window: titled "Welcome to Cindervault", closable, not resizable. While it exists it asks
// every second whether the accessibility permission is held and shows the answer; its request button asks
// for the permission (on Linux: turns on the desktop's accessibility support) and its bottom button ends the
// onboarding. Closing it from the title bar only hides it and does not count as ending it. Main thread.
class OnboardingWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds permissionCheckInterval{1000};
    static constexpr int windowWidth = 480;
    static constexpr int minimumWindowHeight = 360;

    OnboardingWindow(Accessibility& accessibility, Clock& clock, QWidget* parent = nullptr);

    // Centres the window on the primary screen, shows it in front and gives it the keyboard.
    void present();

    const OnboardingView& view() const { return *view_; }
    // Says that the desktop shows no tray and how to reach the settings without it.
    void showNoTrayNote(bool shown);

Q_SIGNALS:
    // The bottom button was clicked, in either state; whoever opened the window closes it.
    void completed();

protected:
    void changeEvent(QEvent* event) override;

private:
    void scheduleCheck();
    void requestPermission();
    // 480 wide and at least 360 tall; taller only when the desktop's font needs it.
    void fitToContent();

    Accessibility& accessibility_;
    Clock& clock_;
    OnboardingView* view_;
};

}  // namespace cv

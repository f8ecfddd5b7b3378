#pragma once

#include "hotkey/PanelActivation.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"

#include <QWidget>

#include <chrono>

namespace cv {

class DesktopShortcutRow;
class OnboardingView;

// The first-run window: titled "Welcome to Cindervault", closable, not resizable. While it exists it asks
// every second whether the accessibility permission is held and shows the answer; its request button asks
// for the permission (on Linux: turns on the desktop's accessibility support) and its bottom button ends the
// onboarding. It says how the panel opens in this session, following `activation` (none: by the gesture), and
// in a Wayland session with GNOME's custom shortcuts offers the button that sets the panel's key up. Closing
// it from the title bar only hides it and does not count as ending it. Main thread.
class OnboardingWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds permissionCheckInterval{1000};
    static constexpr int windowWidth = 480;
    static constexpr int minimumWindowHeight = 360;

    OnboardingWindow(Accessibility& accessibility, Clock& clock, PanelActivation* activation = nullptr,
                     QWidget* parent = nullptr);

    // Centres the window on the primary screen, shows it in front and gives it the keyboard.
    void present();

    const OnboardingView& view() const { return *view_; }
    // GNOME's set-up row, where the window offers it; none elsewhere.
    DesktopShortcutRow* desktopShortcutRow() const { return desktopShortcutRow_; }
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
    void showActivation();

    Accessibility& accessibility_;
    Clock& clock_;
    OnboardingView* view_;
    PanelActivation* activation_;
    DesktopShortcutRow* desktopShortcutRow_ = nullptr;
};

}  // namespace cv

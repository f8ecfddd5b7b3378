#pragma once

#include "app/AppDelegate.h"

namespace cv {

struct ResidentBackends;
class ResidentUpdates;

// The windows the resident program opens from its status menu (the settings with their shortcut recorder,
// About), made over the backends; lives as long as the program.
class ResidentWindows {
public:
    ResidentWindows(ResidentBackends& backends, HotkeyService& hotkey, PanelActivation& activation,
                    SettingsNotifications& notifications, AppDelegate& delegate, ResidentUpdates& updates)
        : backends_(backends)
        , hotkey_(hotkey)
        , activation_(activation)
        , notifications_(notifications)
        , delegate_(delegate)
        , updates_(updates) {}

    AppDelegate::WindowFactories factories();

private:
    QWidget* makeSettings();
    QWidget* makeAbout();

    ResidentBackends& backends_;
    HotkeyService& hotkey_;
    PanelActivation& activation_;
    SettingsNotifications& notifications_;
    AppDelegate& delegate_;
    ResidentUpdates& updates_;
};

}  // namespace cv

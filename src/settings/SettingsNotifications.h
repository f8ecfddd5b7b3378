#pragma once

#include <QObject>

namespace cv {

// What the settings window tells the running program after the user changed a setting: it writes the
// preferences first and emits second, so a listener reads the new values from the store. One object for the
// program, handed to the window and to the shell; each change is emitted once, on the main thread, and only
// for a change by the user (never for a value the window only follows from the store).
class SettingsNotifications : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // hotkeyMode was written (the activation method picked, or "Switch to Double-tap").
    void hotkeyModeChanged();
    // A newly recorded custom shortcut was written (customHotkeyKeyCode, customHotkeyModifiers); the mode is
    // as it was.
    void customShortcutChanged();
    // hideMenuBarIcon was written.
    void menuBarIconVisibilityChanged();
    // analyticsEnabled was written with `enabled`.
    void analyticsOptInChanged(bool enabled);
};

}  // namespace cv

#pragma once

#include "hotkey/CustomShortcut.h"
#include "hotkey/HotkeyMode.h"
#include "hotkey/HotkeyService.h"
#include "hotkey/PanelActivation.h"
#include "settings/Preferences.h"
#include "settings/SettingsNotifications.h"

#include <QGroupBox>

#include <memory>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;

namespace cv {

class DesktopKeyBinding;
class DesktopShortcutRow;
class KeyWatch;
class SettingsWarning;

// "Hotkey": the Secure Input and inactive-hotkey warnings, in a Wayland session how the panel opens there,
// the activation method, and the row of the custom shortcut with a place for the recorder. Every change is
// written to the store first, once, and then announced: hotkeyModeChanged for a mode, customShortcutChanged
// for a shortcut.
class SettingsHotkeySection : public QGroupBox {
    Q_OBJECT
public:
    // `desktopShortcut`: the desktop's own shortcut for the panel, offered where the desktop keeps one.
    // `activation`: how the panel opens in this session; none: by the gesture.
    SettingsHotkeySection(Preferences& preferences, SettingsNotifications& notifications,
                          HotkeyService& hotkey, DesktopKeyBinding* desktopShortcut = nullptr,
                          PanelActivation* activation = nullptr, QWidget* parent = nullptr);
    ~SettingsHotkeySection() override;

    // Puts the recorder into the shortcut row (the section takes it over); it shows recordedShortcut() and
    // reports a recording through setRecordedShortcut.
    void setShortcutRecorder(QWidget* recorder);
    const std::optional<CustomShortcut>& recordedShortcut() const { return recordedShortcut_; }
    // A recording ended with `shortcut`: a new one is saved and announced; none, or the one shown, changes
    // nothing.
    void setRecordedShortcut(std::optional<CustomShortcut> shortcut);

    HotkeyMode shownMode() const;
    QComboBox* modePicker() const { return modePicker_; }
    SettingsWarning* secureInputWarning() const { return secureInputWarning_; }
    // The gesture's watch does not run: why, and a button that helps (the accessibility settings where the
    // watch needs the permission; else it copies the doctor command, which names what the session lacks).
    SettingsWarning* hotkeyInactiveWarning() const { return hotkeyInactiveWarning_; }
    QWidget* shortcutRow() const { return shortcutRow_; }
    // Which key opens the panel in a Wayland session, and where the method works; hidden on X11.
    QLabel* sessionNote() const { return sessionNote_; }
    // None where the desktop keeps no shortcuts of its own for the panel.
    DesktopShortcutRow* desktopShortcutRow() const { return desktopShortcutRow_; }

Q_SIGNALS:
    void openAccessibilitySettingsRequested();

private:
    void pickMode(HotkeyMode mode);
    void showState();

    Preferences& preferences_;
    SettingsNotifications& notifications_;
    HotkeyService& hotkey_;
    PanelActivation* activation_;
    std::optional<CustomShortcut> recordedShortcut_;
    SettingsWarning* secureInputWarning_;
    SettingsWarning* hotkeyInactiveWarning_ = nullptr;
    QLabel* sessionNote_;
    QComboBox* modePicker_;
    QWidget* shortcutRow_;
    QHBoxLayout* recorderSlot_;
    DesktopShortcutRow* desktopShortcutRow_ = nullptr;
    std::unique_ptr<KeyWatch> modeWatch_;
};

}  // namespace cv

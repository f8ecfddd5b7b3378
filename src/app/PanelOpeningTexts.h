#pragma once

#include "hotkey/PanelActivation.h"

#include <QString>

#include <optional>

namespace cv {

// What the windows and the tray say of how the panel opens in this session: one wording for all of them.

// The first-run window's introduction: what the program does and how to open it. On X11 the gesture's text
// as it stands; in a Wayland session the desktop's key, or how to get one, and where the gesture works.
QString firstRunIntroduction(const PanelOpening& opening);

// The settings' line above the activation method, in a Wayland session only: which key opens the panel (or
// how to bind one), and that the method below works in X11 applications alone. GNOME's own row says its
// key: the line then speaks of the method only.
std::optional<QString> settingsSessionNote(const PanelOpening& opening);

// The tray menu's warning: what is wrong with opening the panel, if anything.
struct OpeningWarning {
    enum class Fix { accessibilitySettings, settings };
    QString text;
    Fix fix;
};
std::optional<OpeningWarning> trayOpeningWarning(const PanelOpening& opening);

// The settings' warning while the gesture's watch does not run: why, in words true for the key source, and
// what its button does. Only a watch that needs the accessibility permission is helped by granting it;
// otherwise the session refused the watch, and the doctor command (which the button copies) says why.
struct InactiveHotkeyWarning {
    enum class Action { accessibilitySettings, copyDoctorCommand };
    QString text;
    QString button;
    Action action;
};
InactiveHotkeyWarning inactiveHotkeyWarning(const PanelOpening& opening);

}  // namespace cv

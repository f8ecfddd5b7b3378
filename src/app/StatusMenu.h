#pragma once

#include "app/PanelOpeningTexts.h"
#include "hotkey/HotkeyMode.h"

#include <QString>

#include <functional>
#include <optional>

class QMenu;

namespace cv {

// What the status menu shows.
struct StatusMenuState {
    // What keeps the panel from opening (the gesture's watch, no key in a Wayland session), if anything.
    std::optional<OpeningWarning> openingWarning;
    bool secureInputActive = false;
    HotkeyMode mode = HotkeyMode::doubleTapCommand;
    std::optional<QString> pendingUpdateVersion;  // the latest version, when an update is offered
};

// What its items do.
struct StatusMenuActions {
    std::function<void()> toggleSearchPanel;
    std::function<void()> openAccessibilitySettings;
    std::function<void()> openSettings;
    std::function<void()> openAbout;
    std::function<void()> openUpdateDownload;
    std::function<void()> quitApp;
};

// A new status menu for `state`, its items in their order and under their conditions. The caller owns it.
QMenu* buildStatusMenu(const StatusMenuState& state, const StatusMenuActions& actions);

}  // namespace cv

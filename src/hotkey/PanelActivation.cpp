#include "hotkey/PanelActivation.h"

#include "platform/ModifierBits.h"

namespace cv {

namespace {

// The key the installed file gives KDE's shortcut daemon (Ctrl+Alt+Space); the user may change it in System
// Settings.
const QString kdeFileKey = QStringLiteral("Ctrl+Alt+Space");
constexpr CustomShortcut kdeFileShortcut{0x31, ModifierFlag::command | ModifierFlag::option};

}  // namespace

PanelActivation::PanelActivation(SessionKind session, HotkeyService& hotkey, DesktopKeyBinding* gnome,
                                 DesktopShortcutRoute* route, QObject* parent)
    : QObject(parent), session_(std::move(session)), hotkey_(hotkey), gnome_(gnome), route_(route) {
    stepAsideForTheDesktopKey();
    last_ = current();
    connect(&hotkey_, &HotkeyService::isActiveChanged, this, &PanelActivation::refresh);
    if (route_) {
        connect(route_, &DesktopShortcutRoute::stateChanged, this, &PanelActivation::refresh);
    }
}

PanelOpening PanelActivation::current() const {
    PanelOpening opening;
    opening.desktop = session_.desktop;
    opening.toggleCommand = session_.toggleCommand;
    opening.doctorCommand = session_.doctorCommand;
    opening.watchNeedsPermission = hotkey_.watchNeedsPermission();
    // Without an X display there is nothing to watch, and nothing to warn of: the session has no gesture.
    opening.gestureInactive = session_.x11Display && !hotkey_.isActive();
    if (!session_.wayland) {
        return opening;
    }
    opening.gestureInX11ApplicationsOnly = session_.x11Display;
    opening.route = PanelOpening::Route::none;
    if (DesktopKeyBinding* gnome = gnomeShortcut()) {
        opening.key = gnome->boundKeyText();
        opening.route = opening.key ? PanelOpening::Route::gnomeShortcut : PanelOpening::Route::none;
        opening.canSetUp = !opening.key;
        return opening;
    }
    if (!route_) {
        return opening;
    }
    switch (route_->state()) {
        case DesktopShortcutRoute::State::installedFile:
            // Only KDE's daemon reads the file: elsewhere it binds nothing.
            if (session_.desktop == SessionKind::Desktop::kde) {
                opening.route = PanelOpening::Route::kdeShortcut;
                opening.key = kdeFileKey;
            }
            break;
        case DesktopShortcutRoute::State::bound:
            opening.route = PanelOpening::Route::portalShortcut;
            if (!route_->trigger().isEmpty()) {
                opening.key = route_->trigger();
            }
            break;
        case DesktopShortcutRoute::State::notStarted:
        case DesktopShortcutRoute::State::asking:
        case DesktopShortcutRoute::State::unbound:
            break;
    }
    return opening;
}

void PanelActivation::refresh() {
    stepAsideForTheDesktopKey();
    const PanelOpening now = current();
    if (now == last_) {
        return;
    }
    last_ = now;
    Q_EMIT changed();
}

}  // namespace cv

namespace cv {

void PanelActivation::stepAsideForTheDesktopKey() {
    // KDE's daemon reads the installed file on X11 too, and its key press reaches the panel through
    // `cindervault toggle`: a custom shortcut of the same key must not toggle it a second time.
    const bool kdeBindsIt = session_.desktop == SessionKind::Desktop::kde && route_ &&
                            route_->state() == DesktopShortcutRoute::State::installedFile;
    hotkey_.setDesktopKey(kdeBindsIt ? std::optional(kdeFileShortcut) : std::nullopt);
}

}  // namespace cv

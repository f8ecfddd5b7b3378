#pragma once

#include "hotkey/CustomShortcut.h"
#include "hotkey/HotkeyMode.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/KeyEventSource.h"
#include "settings/Preferences.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

namespace cv {

// Watches the session's keyboard for the activation gesture (a double tap of Command or Option, or the
// custom shortcut) and calls onActivate on the main thread for each one; every key still reaches its
// application. Publishes whether the watch runs and whether secure input hides keys. Main thread.
class HotkeyService : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds doubleTapInterval{300};
    static constexpr std::chrono::milliseconds permissionPollInterval{2000};

    // Reads the mode and the custom shortcut from the store, once; starts nothing.
    HotkeyService(const Preferences& preferences, KeyEventSource& source, Accessibility& accessibility,
                  Clock& clock, QObject* parent = nullptr);
    ~HotkeyService() override;

    std::function<void()> onActivate;

    bool startMonitoring();
    void stopMonitoring();
    // Restarts the watch in `mode`; the stored mode is the settings' to write, not the service's.
    bool setMode(HotkeyMode mode);

    HotkeyMode mode() const { return mode_; }
    const std::optional<CustomShortcut>& customShortcut() const { return customShortcut_; }
    // Applies from the next key-down; no restart needed.
    void setCustomShortcut(std::optional<CustomShortcut> shortcut) { customShortcut_ = shortcut; }

    bool isActive() const { return isActive_; }
    // Whether the watch waits for the accessibility permission when it does not run; where it needs none, a
    // watch that does not run was refused by the session (no display, no suitable extension).
    bool watchNeedsPermission() const { return source_.capabilities().needsAccessibilityPermission; }
    // Always false where the key source cannot report secure input; assigning it there changes nothing.
    bool isSecureInputActive() const { return isSecureInputActive_; }
    void setSecureInputActive(bool active);
    // The 2 s poll: while the watch does not run (for the permission, or a source that refused), and while
    // a custom shortcut is watched by a source that reports secure input.
    bool isPermissionPollRunning() const { return pollGeneration_ != 0; }

    // Holds activations while a window takes a shortcut from the keyboard (the shortcut recorder): neither
    // the gesture nor the custom shortcut fires, and an activation already on its way is dropped. Holds
    // nest: activations resume once every hold is released. Holding and releasing forget a half-made tap.
    void suspendActivation(bool suspend);
    bool isActivationSuspended() const { return suspensions_ > 0; }

    // A press of the key the desktop binds for the panel: delivered as the gesture's activations are, in any
    // mode, and held as they are.
    void activateFromDesktop() { fireActivation(); }
    // The key the desktop itself runs the panel's toggle on, where the program knows it: a custom shortcut of
    // that key never fires, since the desktop's press reaches the panel already and one press would open it
    // and close it again.
    void setDesktopKey(std::optional<CustomShortcut> key) { desktopKey_ = key; }

Q_SIGNALS:
    void isActiveChanged(bool active);
    void isSecureInputActiveChanged(bool active);

private:
    void handleEvent(const KeyEvent& event);
    void handleFlagsChanged(quint64 flags);
    void handleKeyDown(const KeyEvent& event);
    void fireActivation();
    void updatePermissionPolling();
    void schedulePoll(quint64 generation);
    void pollTick();
    void setActive(bool active);
    // Whether the watch may start now: the permission is held, or the source needs none.
    bool mayWatch();
    void refreshSecureInput();

    KeyEventSource& source_;
    Accessibility& accessibility_;
    Clock& clock_;

    HotkeyMode mode_;
    std::optional<CustomShortcut> customShortcut_;
    std::optional<CustomShortcut> desktopKey_;
    bool isActive_ = false;
    bool isSecureInputActive_ = false;
    bool watching_ = false;
    // The double-tap detector.
    std::optional<std::chrono::nanoseconds> lastTapTime_;
    bool keyIsDown_ = false;
    // Non-zero while the poll runs; a new value cancels the ticks scheduled under the old one.
    quint64 pollGeneration_ = 0;
    quint64 nextGeneration_ = 1;
    int suspensions_ = 0;
};

}  // namespace cv

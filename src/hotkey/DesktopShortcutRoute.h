#pragma once

#include "hotkey/HotkeyService.h"
#include "platform/DesktopShortcut.h"

#include <QObject>

namespace cv {

// The panel's key as the desktop binds it: presses reach the panel the way the gesture's activations do
// (held while the shortcut recorder takes the keyboard). Where the install has the desktop run
// `cindervault toggle` on that key already, no second binding is asked for: one press would toggle twice,
// opening the panel and closing it at once. Main thread.
class DesktopShortcutRoute : public QObject {
    Q_OBJECT
public:
    static inline const QString toggleId = QStringLiteral("toggle");
    static inline const QString defaultTrigger = QStringLiteral("CTRL+ALT+space");

    // Where the binding stands.
    enum class State {
        notStarted,
        installedFile,  // the install's file has the desktop bind the key; nothing asked
        asking,         // asked, no answer yet
        bound,          // the desktop bound it; trigger() says the key where the desktop names it
        unbound,        // no service, or it refused
    };

    DesktopShortcutRoute(DesktopShortcut& shortcut, HotkeyService& hotkey, QObject* parent = nullptr);

    // Asks for the binding, unless the install's file binds the key; the outcome is logged.
    void start();

    State state() const { return state_; }
    // The key as the desktop describes it once bound ("Ctrl+Alt+Space"); empty when it does not say.
    const QString& trigger() const { return trigger_; }

Q_SIGNALS:
    void stateChanged();

private:
    void setState(State state, const QString& trigger = {});

    DesktopShortcut& shortcut_;
    HotkeyService& hotkey_;
    State state_ = State::notStarted;
    QString trigger_;
};

}  // namespace cv

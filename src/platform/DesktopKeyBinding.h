#pragma once

#include <QString>

#include <optional>

namespace cv {

enum class KeyBindingError {
    unavailable,  // the desktop keeps no shortcuts of this kind here
    keyTaken,     // another of the desktop's shortcuts holds the key
    cannotWrite,  // the desktop's settings refuse the change (locked by the administrator)
};

struct KeyBindingFailure {
    KeyBindingError error;
    QString description;  // for the user's eyes: which shortcut holds the key, or the cause
};

// A keyboard shortcut of the desktop's own that runs this program's toggle command, where the desktop keeps
// shortcuts of the user's making (GNOME's custom shortcuts). Keys are shown as the desktop names them
// ("Ctrl+Alt+Space"). Reads are of local settings; writes are handed to the desktop's settings service
// without waiting for it. Main thread.
class DesktopKeyBinding {
public:
    virtual ~DesktopKeyBinding() = default;

    // Whether this desktop keeps such shortcuts.
    virtual bool isAvailable() const = 0;
    // The key bindDefault() binds.
    virtual QString defaultKeyText() const = 0;
    // The key of our shortcut (the user may have changed it in the desktop's settings), or none.
    virtual std::optional<QString> boundKeyText() const = 0;
    // Adds our shortcut of the default key, or moves it there; refuses a key another shortcut holds,
    // changing nothing.
    virtual std::optional<KeyBindingFailure> bindDefault() = 0;
    // Removes our shortcut and only ours; none there is no failure.
    virtual std::optional<KeyBindingFailure> unbind() = 0;
};

}  // namespace cv

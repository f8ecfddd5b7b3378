#pragma once

#include <QtGlobal>

#include <functional>

namespace cv {

// One keyboard event of the whole session, reduced to what the activation gesture needs.
struct KeyEvent {
    enum class Type { KeyDown, FlagsChanged };
    Type type = Type::KeyDown;
    // The modifier word after the event: Shift 0x20000, Control 0x40000, Option 0x80000, Command 0x100000,
    // Caps Lock 0x10000 (on Linux: Ctrl is the Command bit, Super the Control bit, Alt the Option bit).
    quint64 flags = 0;
    // For key-downs: the key in the canonical (macOS virtual) key-code space.
    quint16 keyCode = 0;
};

// What a key source can tell and what it needs, besides the keys: nothing asks or shows what it cannot have.
struct KeyEventSourceCapabilities {
    // Whether it can tell that some process holds secure keyboard entry (macOS can; X11 has no such state).
    bool reportsSecureInput = false;
    // Whether watching needs the accessibility permission (macOS's event tap does; XInput 2 does not).
    bool needsAccessibilityPermission = false;
};

// Watches every key of the session without taking or changing any: each event still reaches the
// application it was meant for. Events are delivered on the main thread, one call each; the handler must
// stay cheap (no allocation, no blocking).
class KeyEventSource {
public:
    using Handler = std::function<void(const KeyEvent&)>;

    virtual ~KeyEventSource() = default;
    // Starts delivering to `handler`; false when the session refuses (no display, no suitable extension).
    virtual bool start(Handler handler) = 0;
    virtual void stop() = 0;
    virtual KeyEventSourceCapabilities capabilities() const = 0;
    // Whether some process holds secure keyboard entry (hiding keys from everyone else); asked only of a
    // source whose capabilities say it reports it.
    virtual bool isSecureInputActive() = 0;
};

}  // namespace cv

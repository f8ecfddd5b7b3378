#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace cv {

// The keyboard as the window system's key events and the current layout describe it, for windows that take a
// shortcut from a key press. Key codes are canonical (macOS virtual) codes, translated as the session's
// keyboard watch translates them, so that a key recorded here is the key the watch reports. Main thread.
class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;

    // Reads the current layout again: the layout may have changed since the last read.
    virtual void refresh() = 0;
    // The canonical key of a window-system key event (Qt: nativeScanCode(), nativeVirtualKey()); none for a
    // modifier key and for a key outside the canonical key space.
    virtual std::optional<quint16> canonicalKeyCode(quint32 nativeScanCode, quint32 nativeVirtualKey) = 0;
    // The character the key types in the current layout, as it stands (not upper-cased); empty when it
    // types none or no key of the layout is that canonical key.
    virtual QString keyText(quint16 keyCode) = 0;
};

}  // namespace cv

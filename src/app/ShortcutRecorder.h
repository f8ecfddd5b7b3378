#pragma once

#include "hotkey/CustomShortcut.h"
#include "platform/KeyboardLayout.h"

#include <QPushButton>

#include <functional>
#include <optional>

namespace cv {

class Announcer;

// The button that records the custom shortcut: a click starts recording, and the next key press that carries
// Shift, Ctrl, Alt or Super becomes the shortcut (its canonical key and those modifiers alone); a press
// without one of them is consumed and recording goes on (Escape too); a second click stops recording and
// keeps the shortcut. It shows "Press shortcut…" while recording, "Click to record" without a shortcut,
// else the shortcut's text (Ctrl+Shift+K on Linux). It stores nothing: the owner saves what
// shortcutRecorded carries. While recording, and until the recorded key is released, activations are held
// through `holdActivations` (true to hold, false to release; it pairs every hold with one release), so
// that neither the gesture nor the old shortcut fires while the user types the new one. Recording stops
// when the button loses the keyboard focus or is hidden, since no key would reach it. Main thread.
class ShortcutRecorder : public QPushButton {
    Q_OBJECT
public:
    ShortcutRecorder(KeyboardLayout& layout, std::function<void(bool hold)> holdActivations,
                     QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    // The shortcut shown when not recording (the stored one); recording replaces it.
    void setShortcut(std::optional<CustomShortcut> shortcut);
    const std::optional<CustomShortcut>& shortcut() const { return shortcut_; }

    bool isRecording() const { return recording_; }
    void setRecording(bool recording);

Q_SIGNALS:
    // A shortcut was recorded; recording has stopped and the label shows it.
    void shortcutRecorded(const cv::CustomShortcut& shortcut);
    void recordingChanged(bool recording);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void record(quint16 keyCode, quint64 modifiers, quint32 scanCode);
    // No key reaches the button any more: recording stops and the hold ends.
    void stopListening();
    void setHolding(bool holding);
    void updateLabel();
    // Tells a screen reader that recording started, or what it ended with.
    void announceRecording(bool recording);

    KeyboardLayout& layout_;
    Announcer* announcer_ = nullptr;
    std::function<void(bool)> holdActivations_;
    std::optional<CustomShortcut> shortcut_;
    bool recording_ = false;
    bool holding_ = false;
    // The native key whose release ends the hold after a recording; 0 when none is awaited.
    quint32 recordedScanCode_ = 0;
};

}  // namespace cv

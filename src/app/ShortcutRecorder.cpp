#include "app/ShortcutRecorder.h"

#include "menu/ShortcutText.h"
#include "platform/ModifierBits.h"
#include "ui/Announcer.h"
#include "ui/RoleLook.h"
#include "util/Logging.h"

#include <QKeyEvent>

namespace cv {

namespace {

constexpr int minimumLabelWidth = 120;

// The modifier-flag word of the keys Qt reports held: Ctrl is the Command bit, Super (Meta) the Control bit,
// Alt the Option bit, as the keyboard watch sets them. Qt on macOS reports Command as Ctrl and Control as
// Meta, so the same mapping holds there.
quint64 modifierFlags(Qt::KeyboardModifiers modifiers) {
    quint64 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= ModifierFlag::shift;
    if (modifiers & Qt::ControlModifier)
        flags |= ModifierFlag::command;
    if (modifiers & Qt::AltModifier)
        flags |= ModifierFlag::option;
    if (modifiers & Qt::MetaModifier)
        flags |= ModifierFlag::control;
    return flags;
}

}  // namespace

ShortcutRecorder::ShortcutRecorder(KeyboardLayout& layout, std::function<void(bool hold)> holdActivations,
                                   QWidget* parent)
    : QPushButton(parent), layout_(layout), holdActivations_(std::move(holdActivations)) {
    // Made once every member is set: adding a child sends this recorder an event, which reads them.
    announcer_ = new Announcer(this);
    setMinimumWidth(minimumLabelWidth);
    setAccessibleDescription(QStringLiteral("The custom shortcut: click, then press the new keys"));
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QPushButton::clicked, this, [this] { setRecording(!recording_); });
    updateLabel();
}

ShortcutRecorder::~ShortcutRecorder() {
    setHolding(false);
}

void ShortcutRecorder::setShortcut(std::optional<CustomShortcut> shortcut) {
    shortcut_ = shortcut;
    updateLabel();
}

void ShortcutRecorder::setRecording(bool recording) {
    if (recording == recording_) {
        return;
    }
    recording_ = recording;
    if (recording) {
        layout_.refresh();  // the user may have switched layouts since the last recording
        recordedScanCode_ = 0;
        setHolding(true);
        setFocus(Qt::OtherFocusReason);
    } else if (recordedScanCode_ == 0) {
        setHolding(false);
    }
    updateLabel();
    announceRecording(recording);
    Q_EMIT recordingChanged(recording);
}

bool ShortcutRecorder::event(QEvent* event) {
    if (recording_) {
        // Every key is the recorder's while it records: no window shortcut, and Tab does not move the focus.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    return QPushButton::event(event);
}

void ShortcutRecorder::keyPressEvent(QKeyEvent* event) {
    if (!recording_) {
        QPushButton::keyPressEvent(event);
        return;
    }
    event->accept();
    const quint64 modifiers = modifierFlags(event->modifiers()) & CustomShortcut::modifierMask;
    if (modifiers == 0) {
        return;
    }
    const std::optional<quint16> keyCode =
        layout_.canonicalKeyCode(event->nativeScanCode(), event->nativeVirtualKey());
    if (!keyCode) {
        // A modifier going down, or a key the keyboard watch could not tell apart from others.
        qCDebug(lcApp, "recorder: key %u (keysym 0x%x) names no recordable key", event->nativeScanCode(),
                event->nativeVirtualKey());
        return;
    }
    record(*keyCode, modifiers, event->nativeScanCode());
}

void ShortcutRecorder::record(quint16 keyCode, quint64 modifiers, quint32 scanCode) {
    const CustomShortcut recorded{keyCode, modifiers};
    shortcut_ = recorded;
    // The hold lasts until the key is up: its repeats must not fire the gesture.
    recordedScanCode_ = scanCode;
    setRecording(false);
    Q_EMIT shortcutRecorded(recorded);
}

void ShortcutRecorder::keyReleaseEvent(QKeyEvent* event) {
    if (recordedScanCode_ != 0 && !event->isAutoRepeat() && event->nativeScanCode() == recordedScanCode_) {
        recordedScanCode_ = 0;
        if (!recording_) {
            setHolding(false);
        }
    }
    QPushButton::keyReleaseEvent(event);
}

void ShortcutRecorder::focusOutEvent(QFocusEvent* event) {
    stopListening();
    QPushButton::focusOutEvent(event);
}

void ShortcutRecorder::hideEvent(QHideEvent* event) {
    stopListening();
    QPushButton::hideEvent(event);
}

void ShortcutRecorder::stopListening() {
    setRecording(false);
    recordedScanCode_ = 0;  // its release will not reach this button
    setHolding(false);
}

void ShortcutRecorder::setHolding(bool holding) {
    if (holding == holding_) {
        return;
    }
    holding_ = holding;
    if (holdActivations_) {
        holdActivations_(holding);
    }
}

void ShortcutRecorder::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        updateLabel();  // the colour follows a theme switch; setting the same palette again sends nothing
    }
}

void ShortcutRecorder::announceRecording(bool recording) {
    if (recording) {
        announcer_->announce(QStringLiteral("Recording: press the new shortcut"));
    } else if (recordedScanCode_ != 0 && shortcut_) {
        announcer_->announce(QStringLiteral("Recorded %1").arg(text()));
    } else {
        announcer_->announce(QStringLiteral("Recording stopped"));
    }
}

void ShortcutRecorder::updateLabel() {
    ColorRole color = ColorRole::Primary;
    if (recording_) {
        setText(QStringLiteral("Press shortcut…"));
        color = ColorRole::Warning;
    } else if (!shortcut_) {
        setText(QStringLiteral("Click to record"));
        color = ColorRole::Secondary;
    } else {
        setText(keyShortcutText(shortcut_->keyCode, shortcut_->modifiers, layout_));
    }
    QPalette colors = palette();
    colors.setColor(QPalette::ButtonText, roleColorOn(color, colors, QPalette::Button));
    setPalette(colors);
}

}  // namespace cv

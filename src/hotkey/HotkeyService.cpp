#include "hotkey/HotkeyService.h"

#include "platform/ModifierBits.h"
#include "settings/PreferenceKeys.h"
#include "util/Logging.h"

#include <QPointer>

namespace cv {

namespace {

constexpr quint64 fourModifiers = CustomShortcut::modifierMask;

}  // namespace

HotkeyService::HotkeyService(const Preferences& preferences, KeyEventSource& source,
                             Accessibility& accessibility, Clock& clock, QObject* parent)
    : QObject(parent)
    , source_(source)
    , accessibility_(accessibility)
    , clock_(clock)
    , mode_(hotkeyModeFromStored(preferences.readString(PreferenceKeys::hotkeyMode)))
    , customShortcut_(CustomShortcut::load(preferences)) {}

HotkeyService::~HotkeyService() {
    stopMonitoring();
}

bool HotkeyService::startMonitoring() {
    stopMonitoring();
    if (!mayWatch()) {
        setActive(false);
        updatePermissionPolling();
        return false;
    }
    watching_ = source_.start([this](const KeyEvent& event) { handleEvent(event); });
    setActive(watching_);
    updatePermissionPolling();
    refreshSecureInput();
    return watching_;
}

bool HotkeyService::mayWatch() {
    return !source_.capabilities().needsAccessibilityPermission || accessibility_.isProcessTrusted();
}

void HotkeyService::refreshSecureInput() {
    if (source_.capabilities().reportsSecureInput) {
        setSecureInputActive(source_.isSecureInputActive());
    }
}

void HotkeyService::stopMonitoring() {
    if (watching_) {
        source_.stop();
        watching_ = false;
    }
    lastTapTime_.reset();
    keyIsDown_ = false;
}

bool HotkeyService::setMode(HotkeyMode mode) {
    stopMonitoring();
    mode_ = mode;
    return startMonitoring();
}

void HotkeyService::setSecureInputActive(bool active) {
    if (!source_.capabilities().reportsSecureInput) {
        return;  // a state the platform cannot have stays off
    }
    if (active != isSecureInputActive_) {
        isSecureInputActive_ = active;
        Q_EMIT isSecureInputActiveChanged(active);
    }
}

void HotkeyService::suspendActivation(bool suspend) {
    if (!suspend && suspensions_ == 0) {
        qCWarning(lcHotkey, "activation released more often than it was held");
        return;
    }
    suspensions_ += suspend ? 1 : -1;
    lastTapTime_.reset();
    keyIsDown_ = false;
}

void HotkeyService::setActive(bool active) {
    if (active != isActive_) {
        isActive_ = active;
        Q_EMIT isActiveChanged(active);
    }
}

// Runs for every key event of the session: no allocation, no blocking.
void HotkeyService::handleEvent(const KeyEvent& event) {
    if (suspensions_ > 0) {
        return;
    }
    if (mode_ == HotkeyMode::customShortcut) {
        if (event.type == KeyEvent::Type::KeyDown) {
            handleKeyDown(event);
        }
    } else if (event.type == KeyEvent::Type::FlagsChanged) {
        handleFlagsChanged(event.flags);
    }
}

void HotkeyService::handleFlagsChanged(quint64 flags) {
    const quint64 target =
        mode_ == HotkeyMode::doubleTapOption ? ModifierFlag::option : ModifierFlag::command;
    const quint64 others = fourModifiers & ~target;
    if (flags & others) {
        keyIsDown_ = false;
        lastTapTime_.reset();
        return;
    }
    if (flags & target) {
        keyIsDown_ = true;
        return;
    }
    if (!keyIsDown_) {
        return;  // a release that did not follow a clean press
    }
    keyIsDown_ = false;
    const std::chrono::nanoseconds now = clock_.steadyNow();
    if (lastTapTime_ && now - *lastTapTime_ < doubleTapInterval) {
        lastTapTime_.reset();
        fireActivation();
    } else {
        lastTapTime_ = now;
    }
}

namespace {

bool pressed(const std::optional<CustomShortcut>& shortcut, const KeyEvent& event) {
    return shortcut && event.keyCode == shortcut->keyCode &&
           (event.flags & fourModifiers) == (shortcut->modifiers & fourModifiers);
}

}  // namespace

void HotkeyService::handleKeyDown(const KeyEvent& event) {
    if (pressed(customShortcut_, event) && !pressed(desktopKey_, event)) {
        fireActivation();
    }
}

void HotkeyService::fireActivation() {
    // Handed to the main queue: the event has been dealt with before the panel opens.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<HotkeyService>(this)] {
            if (self && self->onActivate && !self->isActivationSuspended()) {
                self->onActivate();
            }
        },
        Qt::QueuedConnection);
}

void HotkeyService::updatePermissionPolling() {
    // While watching, only secure input is left to poll for, and only for a custom shortcut.
    if (isActive_ && (mode_ != HotkeyMode::customShortcut || !source_.capabilities().reportsSecureInput)) {
        pollGeneration_ = 0;  // the scheduled tick finds itself cancelled
        return;
    }
    if (pollGeneration_ == 0) {
        pollGeneration_ = nextGeneration_++;
        schedulePoll(pollGeneration_);
    }
}

void HotkeyService::schedulePoll(quint64 generation) {
    clock_.callAfter(permissionPollInterval, this, [this, generation] {
        if (generation != pollGeneration_) {
            return;
        }
        pollTick();
        if (generation == pollGeneration_) {
            schedulePoll(generation);
        }
    });
}

void HotkeyService::pollTick() {
    refreshSecureInput();
    if (!isActive_ && mayWatch()) {
        startMonitoring();
    }
}

}  // namespace cv

#include "hotkey/DesktopShortcutRoute.h"

#include "util/Logging.h"

namespace cv {

DesktopShortcutRoute::DesktopShortcutRoute(DesktopShortcut& shortcut, HotkeyService& hotkey, QObject* parent)
    : QObject(parent), shortcut_(shortcut), hotkey_(hotkey) {}

void DesktopShortcutRoute::start() {
    if (const std::optional<QString> file = shortcut_.installedBinding()) {
        qCInfo(lcHotkey, "the desktop binds the panel's key from %s; no shortcut of the resident's own",
               qUtf8Printable(*file));
        setState(State::installedFile);
        return;
    }
    connect(&shortcut_, &DesktopShortcut::bound, this, [this](const QString& trigger) {
        qCInfo(lcHotkey, "the desktop bound the panel's key (%s)",
               trigger.isEmpty() ? "it names no key" : qUtf8Printable(trigger));
        setState(State::bound, trigger);
    });
    connect(&shortcut_, &DesktopShortcut::failed, this, [this](const QString& reason) {
        qCInfo(lcHotkey, "no desktop shortcut for the panel: %s", qUtf8Printable(reason));
        setState(State::unbound);
    });
    connect(&shortcut_, &DesktopShortcut::activated, this, [this](const QString& id) {
        if (id == toggleId) {
            hotkey_.activateFromDesktop();
        }
    });
    setState(State::asking);
    shortcut_.bind({toggleId, QStringLiteral("Open the search panel"), defaultTrigger});
}

void DesktopShortcutRoute::setState(State state, const QString& trigger) {
    if (state == state_ && trigger == trigger_) {
        return;
    }
    state_ = state;
    trigger_ = trigger;
    Q_EMIT stateChanged();
}

}  // namespace cv

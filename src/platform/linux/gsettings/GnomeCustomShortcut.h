#pragma once

#include "platform/DesktopKeyBinding.h"

#include <QString>

namespace cv {

// GNOME's custom shortcuts (Settings → Keyboard → Custom Shortcuts): the list custom-keybindings of
// org.gnome.settings-daemon.plugins.media-keys names one settings path per shortcut, each a name, a command
// and a binding. Ours lives at a path of its own, so the user's shortcuts are never touched; a key is taken
// when a custom shortcut or one of GNOME's own (window manager, shell, media keys) holds it. Through
// GSettings, as GNOME reads them.
class GnomeCustomShortcut : public DesktopKeyBinding {
public:
    static constexpr const char* defaultKey = "<Control><Alt>space";

    // `command`: what the shortcut runs, already in the form GNOME parses (a shell-quoted command line).
    explicit GnomeCustomShortcut(QString command);

    // GNOME's session only: elsewhere (the schemas installed by another package) GNOME reads none of it.
    bool isAvailable() const override;
    QString defaultKeyText() const override;
    std::optional<QString> boundKeyText() const override;
    std::optional<KeyBindingFailure> bindDefault() override;
    std::optional<KeyBindingFailure> unbind() override;

    // Adds our shortcut of `key`, in GTK's accelerator notation ("<Control><Alt>space").
    std::optional<KeyBindingFailure> bind(const QString& key);
    // Our shortcut's key in GTK's notation, or none.
    std::optional<QString> boundKey() const;
    // `accelerator` as GNOME's settings show it: "<Control><Alt>space" → "Ctrl+Alt+Space".
    static QString keyText(const QString& accelerator);

    // Our shortcut's settings path.
    static QString ourPath();
    // `program toggle`, quoted as GNOME's command line wants it.
    static QString toggleCommand(const QString& programPath);

private:
    // Who holds `key` besides us: a description for the user, or none.
    std::optional<QString> holderOf(const QString& key) const;

    QString command_;
};

}  // namespace cv

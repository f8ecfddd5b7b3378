#pragma once

#include "platform/LoginItem.h"

#include <QString>

namespace cv {

// Start at login through the XDG autostart folder: a desktop entry "cindervault.desktop" in
// $XDG_CONFIG_HOME/autostart that runs the given program. Main thread: plain file operations only.
class AutostartEntry : public LoginItem {
public:
    // `programPath`: the absolute path of the program to start. `autostartFolder`: where the session looks
    // for entries; empty means $XDG_CONFIG_HOME/autostart.
    explicit AutostartEntry(QString programPath, QString autostartFolder = {});

    std::optional<LoginItemFailure> registerItem() override;
    std::optional<LoginItemFailure> unregisterItem() override;

    QString entryPath() const;
    // The entry's text for `programPath`.
    static QByteArray entryText(const QString& programPath);
    // `argument` as one argument of an Exec key's value, quoted and escaped as the desktop-entry format
    // asks (before the key file's own escaping of backslashes, which entryText adds).
    static QString quotedExecArgument(const QString& argument);

private:
    QString programPath_;
    QString folder_;
};

}  // namespace cv

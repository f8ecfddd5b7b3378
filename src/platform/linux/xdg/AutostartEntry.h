#pragma once

#include "platform/LoginItem.h"

#include <QString>
#include <QStringList>

namespace cv {

// Start at login through XDG autostart: a desktop entry named after the program's desktop entry id in
// $XDG_CONFIG_HOME/autostart that runs the given program. The session reads the file of that name in the
// most important of that folder and then each $XDG_CONFIG_DIRS/autostart; it decides, even when it turns
// the entry off (Hidden=true, X-GNOME-Autostart-enabled=false, a TryExec program that is not there, a
// desktop it is not shown in). Main thread: plain file operations only.
class AutostartEntry : public LoginItem {
public:
    // `programPath`: the absolute path of the program to start. `entryId`: the entry's file name without
    // ".desktop".
    AutostartEntry(QString programPath, QString entryId);

    // Writes the user's entry unless a system-wide one starts the program already.
    std::optional<LoginItemFailure> registerItem() override;
    // Removes the user's entry, or, while a system-wide one would start the program, writes it hidden.
    std::optional<LoginItemFailure> unregisterItem() override;
    bool isRegistered() const override;

    // The user's entry.
    QString entryPath() const;
    // The entry's text for `programPath`, started at login.
    static QByteArray entryText(const QString& programPath);
    // The same entry turned off: it hides an entry of the same name in the system's folders.
    static QByteArray hiddenEntryText(const QString& programPath);
    // `argument` as one argument of an Exec key's value, quoted and escaped as the desktop-entry format
    // asks (before the key file's own escaping of backslashes, which entryText adds).
    static QString quotedExecArgument(const QString& argument);

private:
    std::optional<LoginItemFailure> write(const QByteArray& text) const;
    bool hasEarlierEntry() const;
    std::optional<LoginItemFailure> removeEarlierEntry() const;

    QString programPath_;
    QString fileName_;
};

}  // namespace cv

#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include <sys/types.h>

namespace cv {

// What an application is known by for its usage history (the Linux form of a bundle identifier), from the
// best evidence down: its GTK application id, else the desktop entry it was started from, else its window
// class, else its executable's name; none when nothing names it.
std::optional<QString> applicationIdentifierOf(pid_t pid, const std::optional<QString>& applicationId,
                                               const std::optional<QString>& windowClass);

// The desktop entry (its id, "org.gnome.gedit" of org.gnome.gedit.desktop) that started the process: the
// launch variable GLib's launcher sets for exactly that process, else the systemd scope or service the
// desktop put it in ("app-gnome-org.gnome.gedit-4242.scope"), when that entry's program is the process's
// own (a program started from a terminal sits in the terminal's scope). None when neither says.
std::optional<QString> launchedDesktopEntry(pid_t pid);

// The desktop entry id in a systemd unit name of the desktop's ("app[-LAUNCHER]-ID[@RANDOM].service",
// "app[-LAUNCHER]-ID-RANDOM.scope", with "-" in the id escaped as \x2d); none for any other name.
std::optional<QString> desktopEntryOfUnit(const QString& unit);

// The file name of the program a desktop entry's Exec= line starts ("gedit" of "Exec=/usr/bin/gedit %U");
// empty when the entry has none.
QString desktopEntryProgram(const QByteArray& entryText);

}  // namespace cv

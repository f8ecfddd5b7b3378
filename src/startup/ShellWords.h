#pragma once

#include <QString>
#include <QStringView>

namespace cv {

// Texts of command lines that a user pastes into a shell or a desktop keeps as a shortcut's command.

// `text` with a backslash before each of the characters `special`.
QString backslashed(const QString& text, QStringView special);
// `text` as one word in double quotes, read alike by a shell, GLib's parser of command lines (GNOME's custom
// shortcuts) and KDE's.
QString doubleQuoted(const QString& text);
// `word` as one word of a command line: as it is where it holds nothing those parsers split or expand on,
// else doubleQuoted.
QString commandWord(const QString& word);

}  // namespace cv

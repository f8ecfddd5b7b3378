#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace cv {

// Moves the file or folder at `path` out of the way without destroying it: renames it to
// `<path>.corrupt-<when, UTC>`, with "-2", "-3"... added when that name is taken, so that an earlier aside
// file is never replaced. Answers the new path, or none when it could not be renamed.
std::optional<QString> moveAside(const QString& path, const QDateTime& when);

}  // namespace cv

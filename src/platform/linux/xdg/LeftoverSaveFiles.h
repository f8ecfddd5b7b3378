#pragma once

#include <QString>

namespace cv {

// Removes what writers of `path` left behind when they died between writing their temporary file and
// renaming it over `path`: the files named `<path>.` and six letters or digits (QSaveFile's naming). Call it
// only while holding the lock every writer of `path` takes before it creates its temporary file: then no
// living writer owns one of them. Answers how many were removed.
int removeLeftoverSaveFiles(const QString& path);

}  // namespace cv

#pragma once

#include <QString>

namespace cv {

// The values the updater script is written with.
struct UpdaterScriptValues {
    qint64 processId = 0;  // the running program, waited for
    QString appPath;       // the installed folder, replaced
    QString imageAppPath;  // the new folder, in the unpacked update
    QString mountPoint;    // the unpacked update, removed
    QString imagePath;     // the downloaded archive, removed
    QString scriptPath;    // the script itself, removed
    QString workFolder;    // the update attempt's private folder, which holds the above, removed last
};

// The bash script that waits for the program to quit, puts the new install in the place of the old one,
// cleans up and starts the new program. The new folder is copied next to the install first and the two are
// swapped by renames in one process, so that a copy that fails or a script that is stopped leaves a working
// install; leftovers of an interrupted run are removed by the next one. No final line feed.
QString updaterScriptText(const UpdaterScriptValues& values);

// `path` for a place between double quotes in bash: each backslash, double quote, dollar sign and backquote
// gets a backslash before it, so that every character stands for itself.
QString bashQuotedPath(const QString& path);

// Where the script copies the new install, and where it puts the old one aside during the swap: hidden
// siblings of the install, named after it.
QString stagedInstallPath(const QString& appPath);
QString asideInstallPath(const QString& appPath);

// Removes those two when they are leftovers (see UpdateWorkFolders): what a script that was stopped left.
// The install itself is whole either way. Deletes files: not on the main thread.
void removeLeftoverCopies(const QString& appPath);

}  // namespace cv

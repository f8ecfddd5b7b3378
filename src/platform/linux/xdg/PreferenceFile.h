#pragma once

#include "platform/linux/xdg/PreferenceJson.h"

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

namespace cv {

// One version of a file. Writers replace the file with a new one (a new inode); an editor that rewrites it
// in place changes its size or change time.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of what is at `path` now; none when nothing is.
std::optional<FileStamp> fileStamp(const QString& path);

// One read of the preference file.
struct PreferenceFileRead {
    enum class Outcome {
        Missing,    // no file: no values
        Read,       // document holds what the file holds
        Newer,      // a later version's file: document holds what of it this version reads; never replace it
        Denied,     // the file is there but may not be read: it is the user's, not ours to replace
        Malformed,  // not a preference file (not JSON, another format, a folder...)
    };
    Outcome outcome = Outcome::Missing;
    PreferenceDocument document;
    std::optional<FileStamp> stamp;  // of the version read (Read, Newer, Malformed)
    QString error;                   // why, for Denied and Malformed
};

// A preference file larger than this is no file of ours (a usage history of many thousand items stays far
// below): it is set aside unread, rather than read whole at every start.
inline constexpr qint64 maximumPreferenceFileSize = qint64(16) << 20;

// Reads the file at `path`; the stamp is that of the very version read. Only a regular file is read (a FIFO,
// device or socket in its place is Malformed, never waited on), and only up to maximumPreferenceFileSize.
PreferenceFileRead readPreferenceFile(const QString& path);

// One replacement of the preference file.
struct PreferenceFileWrite {
    std::optional<FileStamp> stamp;  // of the version written; none when nothing was written
    QString error;                   // why not ("the preferences file … cannot be written (…)")
};

// Replaces the file at `path` (through a symbolic link, its target) with `bytes`, private to the user (mode
// 0600): a temporary file beside it, synced, renamed over it, so that a crash leaves the old file or the new
// one. The sync waits for the disk, which another process's writes can make slow: never on the main thread.
PreferenceFileWrite writePreferenceFile(const QString& path, const QByteArray& bytes);

}  // namespace cv

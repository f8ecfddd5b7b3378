#pragma once

#include <QLockFile>
#include <QString>

#include <chrono>
#include <optional>

namespace cv {

// The lock every writer of a preferences file holds while it reads, replaces and syncs the file: a QLockFile
// beside it (`<file>.lock`). QLockFile frees a lock whose holder is gone at once (the lock names a process
// that no longer runs) and never one whose holder lives (the holder keeps a kernel lock on the file). A lock
// file that names no process is what a writer killed between creating and filling it leaves; QLockFile frees
// it only after its stale time, so here it is free once no process holds the kernel lock that QLockFile
// takes on the file before it writes its name, and the file is older than a short grace. Never waits longer
// than asked.
class PreferenceLock {
public:
    explicit PreferenceLock(const QString& preferencePath);

    // Takes the lock, polling for at most `wait`; false when it stays busy (error() LockFailedError) or
    // cannot be made (a folder that may not be written).
    bool tryLock(std::chrono::milliseconds wait);
    QLockFile::LockError error() const { return lock_.error(); }
    // The process that holds the lock, when its lock file names one.
    std::optional<qint64> holder() const;

private:
    bool removeAbandoned();

    QLockFile lock_;
};

}  // namespace cv

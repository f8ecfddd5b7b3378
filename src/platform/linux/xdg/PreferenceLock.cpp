#include "platform/linux/xdg/PreferenceLock.h"

#include "util/Logging.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <thread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace cv {

namespace {

constexpr std::chrono::microseconds lockPoll{200};
// Past this age QLockFile takes over a lock whose holder no longer keeps it (another host's, a reused pid).
constexpr int staleLockMs = 2000;
// A lock file that names nobody and is this old has lost its writer.
constexpr qint64 unnamedLockGraceMs = 250;

// Whether a process holds the kernel lock QLockFile takes on its file before it writes its name there.
bool kernelLockHeld(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // releases the lock if this call took it
    return held;
}

bool namesNobody(const QLockFile& lock) {
    qint64 pid = 0;
    QString host;
    QString application;
    if (lock.getLockInfo(&pid, &host, &application)) {
        return false;
    }
    // A writer between making the file and writing its name holds the file's kernel lock; one that was
    // killed there holds nothing. The grace covers a file system without such locks.
    const QFileInfo file(lock.fileName());
    return file.exists() && !kernelLockHeld(lock.fileName()) &&
           qAbs(file.lastModified().msecsTo(QDateTime::currentDateTime())) > unnamedLockGraceMs;
}

}  // namespace

PreferenceLock::PreferenceLock(const QString& preferencePath)
    : lock_(preferencePath + QStringLiteral(".lock")) {
    lock_.setStaleLockTime(staleLockMs);
}

bool PreferenceLock::tryLock(std::chrono::milliseconds wait) {
    const QDeadlineTimer deadline(wait);
    while (!lock_.tryLock(0)) {
        if (lock_.error() != QLockFile::LockFailedError) {
            return false;
        }
        if (removeAbandoned()) {
            continue;
        }
        if (deadline.hasExpired()) {
            return false;
        }
        std::this_thread::sleep_for(lockPoll);
    }
    return true;
}

std::optional<qint64> PreferenceLock::holder() const {
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock_.getLockInfo(&pid, &host, &application)) {
        return std::nullopt;
    }
    return pid;
}

bool PreferenceLock::removeAbandoned() {
    if (!namesNobody(lock_)) {
        return false;
    }
    // Removers take turns under the lock QLockFile takes for removing stale locks, and look again once it is
    // theirs: of two that saw the same abandoned file, the second must not remove the lock the first then
    // took. While the abandoned file is there nobody can make a new one in its place.
    QLockFile removing(lock_.fileName() + QStringLiteral(".rmlock"));
    if (!removing.tryLock(0) || !namesNobody(lock_) || !lock_.removeStaleLockFile()) {
        return false;
    }
    qCDebug(lcPreferences, "removed %s, left unfilled by a writer that stopped",
            qUtf8Printable(lock_.fileName()));
    return true;
}

}  // namespace cv

#include "platform/linux/xdg/InstanceLockFile.h"

#include <QFile>

#include <utility>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cv {

namespace {

struct flock wholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // to the end, however long
    return lock;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `descriptor` is the file at `path` now.
bool isAtPath(int descriptor, const QByteArray& path) {
    struct stat opened {};
    struct stat atPath {};
    return ::fstat(descriptor, &opened) == 0 && ::stat(path.constData(), &atPath) == 0 &&
           sameFile(opened, atPath);
}

}  // namespace

InstanceLockFile::InstanceLockFile(QString path) : path_(std::move(path)) {}

InstanceLockFile::~InstanceLockFile() {
    if (descriptor_ < 0) {
        return;
    }
    // Removed while still held, so that nobody takes the lock of a file about to go.
    const QByteArray path = QFile::encodeName(path_);
    if (isAtPath(descriptor_, path)) {
        ::unlink(path.constData());
    }
    ::close(descriptor_);
}

InstanceLock::Take InstanceLockFile::take() {
    if (descriptor_ >= 0) {
        return Take::Taken;
    }
    const QByteArray path = QFile::encodeName(path_);
    // A taker that finds the file gone or replaced after locking it tries the new one: a bounded number of
    // times, as only a holder letting go at that very moment replaces it.
    constexpr int attempts = 8;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const int descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (descriptor < 0) {
            return Take::Unavailable;
        }
        struct flock lock = wholeFile(F_WRLCK);
        if (::fcntl(descriptor, F_OFD_SETLK, &lock) != 0) {
            const int error = errno;
            ::close(descriptor);
            return error == EAGAIN || error == EACCES ? Take::HeldElsewhere : Take::Unavailable;
        }
        if (isAtPath(descriptor, path)) {
            descriptor_ = descriptor;
            return Take::Taken;
        }
        ::close(descriptor);
    }
    return Take::HeldElsewhere;
}

bool InstanceLockFile::isHeld() const {
    if (descriptor_ >= 0) {
        return true;
    }
    const int descriptor = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) {
        return false;
    }
    struct flock lock = wholeFile(F_WRLCK);
    const bool held = ::fcntl(descriptor, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(descriptor);
    return held;
}

}  // namespace cv

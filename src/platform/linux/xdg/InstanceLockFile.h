#pragma once

#include "platform/InstanceLock.h"

#include <QString>

namespace cv {

// An InstanceLock on a file in the user's runtime folder: a lock of the open file (F_OFD_SETLK, a write lock
// on the whole file) through a descriptor kept open while this object lives, so the kernel releases it when
// the process ends. A process meets the lock only through the file now at the path: taking it checks that
// the file locked is still that one (a holder may have removed it meanwhile) and tries again otherwise; the
// holder removes the file when it lets go, when the file is still its own. Removing the file by hand frees
// nothing for the holder, but the next taker makes a new file and gets its lock: who uses this lock to stay
// the only instance must also ask whether an instance answers (SingleInstance does).
class InstanceLockFile : public InstanceLock {
public:
    explicit InstanceLockFile(QString path);
    ~InstanceLockFile() override;
    InstanceLockFile(const InstanceLockFile&) = delete;
    InstanceLockFile& operator=(const InstanceLockFile&) = delete;

    Take take() override;
    bool isHeld() const override;

private:
    QString path_;
    int descriptor_ = -1;  // open while the lock is held
};

}  // namespace cv

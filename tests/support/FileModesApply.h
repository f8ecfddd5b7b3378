#pragma once

#include <QProcess>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace cv::testing {

// Root passes every permission check by CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH; while this lives, the
// process does without them and meets file modes as any user does.
class FileModesApply {
public:
    FileModesApply() {
        if (::geteuid() != 0) {
            return;
        }
        syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        active_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~FileModesApply() {
        if (active_) {
            syscall(SYS_capset, &header_, saved_);
        }
    }
    FileModesApply(const FileModesApply&) = delete;
    FileModesApply& operator=(const FileModesApply&) = delete;
    bool holds() const { return ::geteuid() != 0 || active_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

// A program that `process` starts meets file modes as any user does, also when the test runs as root: the two
// capabilities leave its bounding set before it starts, so it never regains them.
inline void applyFileModes(QProcess& process) {
    process.setChildProcessModifier([] {
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    });
}

}  // namespace cv::testing

#include "crashreport/StackCapture.h"

#include <execinfo.h>
#include <ucontext.h>

namespace cv::crashreport {

void prepareStackCapture() {
    void* frame = nullptr;
    ::backtrace(&frame, 1);
}

int captureStack(std::uintptr_t* frames, int capacity) {
    return ::backtrace(reinterpret_cast<void**>(frames), capacity);
}

std::uintptr_t interruptedAddress(const void* context) {
    if (context == nullptr) {
        return 0;
    }
    const auto* user = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return std::uintptr_t(user->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return std::uintptr_t(user->uc_mcontext.pc);
#else
    (void)user;
    return 0;
#endif
}

QList<quint64> framesFromInterruption(quint64 interrupted, const QList<quint64>& captured) {
    const qsizetype at = captured.indexOf(interrupted);
    if (at >= 0) {
        return captured.mid(at);
    }
    QList<quint64> frames;
    if (interrupted != 0) {
        frames.append(interrupted);
    }
    frames.append(captured);
    return frames;
}

}  // namespace cv::crashreport

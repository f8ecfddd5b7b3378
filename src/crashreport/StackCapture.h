#pragma once

#include <QList>

#include <cstdint>

namespace cv::crashreport {

// Stack addresses taken inside a signal handler. The unwinder is the toolchain's (glibc's backtrace over
// libgcc's unwind tables, which works without frame pointers); `prepareStackCapture` makes its one unsafe
// step, loading libgcc, happen at start instead of in a handler.
void prepareStackCapture();

// Fills `frames` with up to `capacity` addresses of the calling thread, innermost first. Signal-safe once
// prepared.
int captureStack(std::uintptr_t* frames, int capacity);

// The instruction the signal interrupted, from the handler's context argument; 0 where unknown.
std::uintptr_t interruptedAddress(const void* context);

// The frames from the interrupted instruction outwards: what a handler captured, less the handler's own
// frames and the signal trampoline. Where the instruction is not among them, it is put first.
QList<quint64> framesFromInterruption(quint64 interrupted, const QList<quint64>& captured);

}  // namespace cv::crashreport

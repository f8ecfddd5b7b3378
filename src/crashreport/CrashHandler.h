#pragma once

#include <QString>

namespace cv::crashreport {

// The process's handlers of fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) and of std::terminate.
// A crash writes one small record to `recordPath` (signal, fault address, thread, the crashing thread's stack
// addresses) with signal-safe calls only, then the signal takes its course as before: the previous handler,
// or the default action, so the process still dies of it (with a core dump where the system makes one).
// Installed once per process and never removed; later calls keep the first record path. The handlers run on
// an alternate signal stack on the installing thread, so that a stack overflow there is still recorded.
class CrashHandler {
public:
    static bool install(const QString& recordPath);
    static bool isInstalled();
};

}  // namespace cv::crashreport

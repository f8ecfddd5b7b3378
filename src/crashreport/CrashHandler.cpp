#include "crashreport/CrashHandler.h"

#include "crashreport/SignalSafeText.h"
#include "crashreport/StackCapture.h"
#include "util/Logging.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <iterator>

#include <cxxabi.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace cv::crashreport {

namespace {

constexpr int handledSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int maxFrames = 128;
constexpr std::size_t alternateStackSize = 256 * 1024;

struct sigaction previousActions[std::size(handledSignals)];
std::terminate_handler previousTerminate = nullptr;
char recordPath[4096];
pid_t installingThread = 0;
std::atomic<bool> installed{false};
// The first crashing thread writes the record; any other waits for it so the process does not end mid-write.
std::atomic<bool> recording{false};
std::atomic<bool> recorded{false};
// Set by the terminate handler, which runs before the abort it ends in.
std::atomic<bool> terminating{false};
char terminateExceptionType[256];
SignalSafeText recordText;
std::uintptr_t frames[maxFrames];

pid_t currentThreadId() {
    return pid_t(::syscall(SYS_gettid));
}

void writeRecord(int signal, const siginfo_t* info, const void* context) {
    SignalSafeText& text = recordText;
    text.clear();
    text.add("cindervault-crash 1\nsignal ");
    text.addDecimal(std::uint64_t(signal));
    text.add("\ncode ");
    text.addSignedDecimal(info != nullptr ? info->si_code : 0);
    text.add("\naddress ");
    text.addHex(info != nullptr ? std::uintptr_t(info->si_addr) : 0);
    text.add("\npc ");
    text.addHex(interruptedAddress(context));
    const pid_t thread = currentThreadId();
    text.add("\nthread ");
    text.addDecimal(std::uint64_t(thread));
    text.add(thread == installingThread ? "\nmain 1" : "\nmain 0");
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    text.add("\ntime ");
    text.addDecimal(std::uint64_t(now.tv_sec));
    if (terminating.load()) {
        text.add("\nterminate ");
        text.add(terminateExceptionType[0] != '\0' ? terminateExceptionType : "-");
    }
    const int count = captureStack(frames, maxFrames);
    for (int i = 0; i < count; ++i) {
        text.add("\nframe ");
        text.addHex(frames[i]);
    }
    text.add("\nend\n");
    const int fd = ::open(recordPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        text.writeTo(fd);
        ::fsync(fd);
        ::close(fd);
    }
}

void waitForRecord() {
    const timespec pause{0, 10'000'000};
    for (int i = 0; i < 300 && !recorded.load(); ++i) {
        ::nanosleep(&pause, nullptr);
    }
}

void restorePrevious(int signal) {
    for (std::size_t i = 0; i < std::size(handledSignals); ++i) {
        if (handledSignals[i] == signal) {
            ::sigaction(signal, &previousActions[i], nullptr);
        }
    }
}

void onCrashSignal(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    if (!recording.exchange(true)) {
        writeRecord(signal, info, context);
        recorded = true;
    } else {
        waitForRecord();
    }
    restorePrevious(signal);
    errno = savedErrno;
    // A fault happens again when the handler returns and meets the previous action; a signal that was sent
    // (kill, raise, abort) is sent once more, to be delivered as soon as this handler returns.
    if (info == nullptr || info->si_code <= 0) {
        ::raise(signal);
    }
}

[[noreturn]] void onTerminate() {
    if (const std::type_info* type = abi::__cxa_current_exception_type()) {
        std::strncpy(terminateExceptionType, type->name(), sizeof terminateExceptionType - 1);
    }
    terminating = true;
    if (previousTerminate != nullptr) {
        previousTerminate();
    }
    std::abort();
}

void useAlternateStack() {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) {
        return;  // someone (a sanitizer, say) already gave this thread one
    }
    void* memory =
        ::mmap(nullptr, alternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        qCWarning(lcCrashReport, "no alternate signal stack: %s", std::strerror(errno));
        return;
    }
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = alternateStackSize;
    if (::sigaltstack(&stack, nullptr) != 0) {
        qCWarning(lcCrashReport, "no alternate signal stack: %s", std::strerror(errno));
    }
}

}  // namespace

bool CrashHandler::install(const QString& path) {
    if (installed.load()) {
        return true;
    }
    const QByteArray encoded = path.toLocal8Bit();
    if (encoded.size() >= qsizetype(sizeof recordPath)) {
        qCWarning(lcCrashReport, "crash record path too long: %s", qUtf8Printable(path));
        return false;
    }
    std::memcpy(recordPath, encoded.constData(), std::size_t(encoded.size()) + 1);
    installingThread = currentThreadId();
    prepareStackCapture();
    useAlternateStack();
    struct sigaction action {};
    action.sa_sigaction = onCrashSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(handledSignals); ++i) {
        if (::sigaction(handledSignals[i], &action, &previousActions[i]) != 0) {
            qCWarning(lcCrashReport, "cannot handle signal %d: %s", handledSignals[i], std::strerror(errno));
        }
    }
    previousTerminate = std::set_terminate(onTerminate);
    installed = true;
    return true;
}

bool CrashHandler::isInstalled() {
    return installed.load();
}

}  // namespace cv::crashreport

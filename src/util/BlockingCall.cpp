#include "util/BlockingCall.h"

#include "util/Logging.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace cv {

namespace {

#ifdef CINDERVAULT_STRICT_THREADS
std::atomic<BlockingCall::OnRefusal> onRefusal{BlockingCall::OnRefusal::Abort};
#else
std::atomic<BlockingCall::OnRefusal> onRefusal{BlockingCall::OnRefusal::Refuse};
#endif

}  // namespace

bool BlockingCall::onMainThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

bool BlockingCall::permitted(const char* what) {
    if (!onMainThread()) {
        return true;
    }
    if (onRefusal.load() == OnRefusal::Abort) {
        qFatal("cindervault: %s was called on the main thread, which must never wait on another process",
               what);
    }
    qCWarning(lcThreads, "refused on the main thread, which must never wait on another process: %s", what);
    return false;
}

void BlockingCall::setOnRefusal(OnRefusal value) {
    onRefusal = value;
}

}  // namespace cv

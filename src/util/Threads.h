#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QRunnable>
#include <QThreadPool>

#include <utility>

namespace cv {

// The pool of background work: menu reads, presses, and every call to another process that the main thread
// must not wait for. Its threads mostly wait on other processes, not on the processor, so it has more of them
// than the machine has cores: an application that does not answer holds one thread until its timeout, never
// the reads of the others.
QThreadPool& backgroundPool();

// Runs `work` on the background pool.
template <typename Work>
void runInBackground(Work&& work) {
    backgroundPool().start(QRunnable::create(std::forward<Work>(work)));
}

// Hands `work` to the main thread, where it runs only if `guard` still exists then. Callable from any thread:
// the guard is checked on the main thread, never dereferenced here.
template <typename Guard, typename Work>
void runOnMainThread(QPointer<Guard> guard, Work&& work) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, work = std::forward<Work>(work)]() mutable {
            if (guard) {
                work();
            }
        },
        Qt::QueuedConnection);
}

}  // namespace cv

#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QRunnable>
#include <QThreadPool>

#include <utility>

namespace cv {

// Runs `work` on the shared worker pool.
template <typename Work>
void runInBackground(Work&& work) {
    QThreadPool::globalInstance()->start(QRunnable::create(std::forward<Work>(work)));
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

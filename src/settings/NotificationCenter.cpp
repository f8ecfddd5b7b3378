#include "settings/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

namespace cv {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::post(QAnyStringView name, const QVariantMap& userInfo) {
    QList<Observer> observers = observersOf(name);
    if (observers.isEmpty()) {
        return;
    }
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application object there is no main thread to hand over to.
    if (application == nullptr || QThread::currentThread() == application->thread()) {
        deliver(observers, userInfo);
        return;
    }
    QMetaObject::invokeMethod(
        application, [observers = std::move(observers), userInfo] { deliver(observers, userInfo); },
        Qt::QueuedConnection);
}

void NotificationCenter::addObserver(QAnyStringView name, QObject* context, Block block) {
    if (context == nullptr) {
        return;
    }
    QMutexLocker lock(&mutex_);
    observers_.removeIf([](const Observer& observer) { return observer.context.isNull(); });
    observers_.append({name.toString(), context, std::move(block)});
}

QList<NotificationCenter::Observer> NotificationCenter::observersOf(QAnyStringView name) const {
    QList<Observer> matching;
    QMutexLocker lock(&mutex_);
    for (const Observer& observer : observers_) {
        if (observer.name == name) {
            matching.append(observer);
        }
    }
    return matching;
}

void NotificationCenter::deliver(const QList<Observer>& observers, const QVariantMap& userInfo) {
    for (const Observer& observer : observers) {
        // Checked per observer: an earlier block may have deleted a later observer's context.
        if (!observer.context.isNull()) {
            observer.block(userInfo);
        }
    }
}

}  // namespace cv

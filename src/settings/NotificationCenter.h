#pragma once

#include <QAnyStringView>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace cv {

// In-process broadcast of named notifications (see Notifications.h). Observers always run on the main thread,
// the thread of QCoreApplication::instance(): synchronously, in registration order, when posted there; queued
// to it when posted from another thread. Each observer is tied to a context object and does nothing once that
// object is gone. Posting and adding observers are safe from any thread.
class NotificationCenter {
public:
    using Block = std::function<void(const QVariantMap& userInfo)>;

    // The process-wide centre.
    static NotificationCenter& defaultCenter();

    // Runs the observers registered for `name` at this moment; a later observer never sees this post.
    void post(QAnyStringView name, const QVariantMap& userInfo = {});
    // Observers are never removed; a null context registers nothing.
    void addObserver(QAnyStringView name, QObject* context, Block block);

private:
    struct Observer {
        QString name;
        QPointer<QObject> context;
        Block block;
    };

    QList<Observer> observersOf(QAnyStringView name) const;
    static void deliver(const QList<Observer>& observers, const QVariantMap& userInfo);

    // Guards the list only: never held while a block runs, since a block may post or add observers.
    mutable QMutex mutex_;
    QList<Observer> observers_;
};

}  // namespace cv

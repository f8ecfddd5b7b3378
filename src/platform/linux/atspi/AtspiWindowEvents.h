#pragma once

#include "platform/linux/atspi/AtspiTypes.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include <functional>

namespace cv::atspi {

// The accessibility bus's window activation events (org.a11y.atspi.Event.Window Activate and Deactivate)
// and the registry's news of an application added to it, handed to the callbacks on the thread this
// object lives on. Applications send only the events some client registered for with the registry, so
// subscribe registers them.
class AtspiWindowEvents : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(const ObjectRef& window)>;

    AtspiWindowEvents(Handler activated, Handler deactivated, std::function<void()> applicationAdded);

    // Listens on `bus` and registers the events with the registry. Any thread; nothing is waited for.
    void subscribe(QDBusConnection& bus);

private Q_SLOTS:
    void onActivate(const QDBusMessage& message);
    void onDeactivate(const QDBusMessage& message);
    void onChildrenChanged(const QDBusMessage& message);

private:
    Handler activated_;
    Handler deactivated_;
    std::function<void()> applicationAdded_;
};

}  // namespace cv::atspi

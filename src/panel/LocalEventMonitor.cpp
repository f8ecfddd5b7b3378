#include "panel/LocalEventMonitor.h"

#include <QCoreApplication>

namespace cv {

LocalEventMonitor::LocalEventMonitor(QEvent::Type type, Handler handler)
    : type_(type), handler_(std::move(handler)) {
    QCoreApplication::instance()->installEventFilter(this);
}

LocalEventMonitor::~LocalEventMonitor() {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
}

bool LocalEventMonitor::eventFilter(QObject*, QEvent* event) {
    return event->type() == type_ && handler_(*event) == Fate::swallow;
}

}  // namespace cv

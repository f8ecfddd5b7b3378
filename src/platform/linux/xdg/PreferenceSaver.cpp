#include "platform/linux/xdg/PreferenceSaver.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

namespace cv {

PreferenceSaver::PreferenceSaver() {
    thread_.setMaxThreadCount(1);
}

PreferenceSaver::~PreferenceSaver() {
    thread_.waitForDone();
}

void PreferenceSaver::start(Save save) {
    Q_ASSERT(!busy_);
    busy_ = true;
    thread_.start([this, save = std::move(save)] {
        const PreferenceSave outcome = save();
        QMetaObject::invokeMethod(
            this, [this, outcome] { deliver(outcome); }, Qt::QueuedConnection);
    });
}

void PreferenceSaver::finish() {
    thread_.waitForDone();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void PreferenceSaver::deliver(const PreferenceSave& outcome) {
    busy_ = false;
    Q_EMIT saved(outcome);
}

}  // namespace cv

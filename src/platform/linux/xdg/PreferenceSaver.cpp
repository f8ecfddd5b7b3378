#include "platform/linux/xdg/PreferenceSaver.h"

#include "platform/linux/xdg/PreferenceLock.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

namespace cv {

PreferenceSaver::PreferenceSaver(Write write) : write_(std::move(write)) {
    thread_.setMaxThreadCount(1);
}

PreferenceSaver::~PreferenceSaver() {
    thread_.waitForDone();
}

void PreferenceSaver::start(std::unique_ptr<PreferenceLock> lock, const QString& path,
                            const PreferenceDocument& document) {
    Q_ASSERT(!busy_);
    busy_ = true;
    // QThreadPool takes a copyable function; the lock is the one thing it must not copy.
    thread_.start([this, held = std::shared_ptr<PreferenceLock>(std::move(lock)), path, document]() mutable {
        const QByteArray bytes = encodePreferenceDocument(document);
        const PreferenceFileWrite outcome =
            decodePreferenceDocument(bytes) ? write_(path, bytes) : PreferenceFileWrite{{}, {}, true};
        held.reset();  // the new file is in place before anyone else reads it
        QMetaObject::invokeMethod(
            this, [this, outcome] { deliver(outcome); }, Qt::QueuedConnection);
    });
}

void PreferenceSaver::finish() {
    thread_.waitForDone();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void PreferenceSaver::deliver(const PreferenceFileWrite& outcome) {
    busy_ = false;
    Q_EMIT written(outcome);
}

}  // namespace cv

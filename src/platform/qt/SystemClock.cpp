#include "platform/qt/SystemClock.h"

#include <QTimer>

namespace cv {

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTimeUtc();
}

void SystemClock::callAfter(std::chrono::milliseconds delay, QObject* context, std::function<void()> work) {
    if (context == nullptr) {
        return;  // a missing context counts as one that is already gone
    }
    QTimer::singleShot(delay, context, std::move(work));
}

}  // namespace cv

#include "platform/linux/atspi/AtspiWindowHistory.h"

namespace cv::atspi {

void AtspiWindowHistory::activated(const ObjectRef& window) {
    if (window.isNull()) {
        return;
    }
    QMutexLocker lock(&mutex_);
    QList<QByteArray>& windows = windows_[window.service];
    windows.removeAll(window.identity());
    windows.prepend(window.identity());
    if (windows.size() > windowsKept) {
        windows.resize(windowsKept);
    }
    order_.removeAll(window.service);
    order_.append(window.service);
    if (order_.size() > applicationsKept) {
        windows_.remove(order_.takeFirst());  // applications gone long ago: bus names are never reused
    }
}

QList<QByteArray> AtspiWindowHistory::recent(const QString& service) const {
    QMutexLocker lock(&mutex_);
    return windows_.value(service);
}

}  // namespace cv::atspi

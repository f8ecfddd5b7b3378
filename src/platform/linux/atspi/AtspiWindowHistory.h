#pragma once

#include "platform/linux/atspi/AtspiTypes.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>

namespace cv::atspi {

// Which windows of each application were activated last, as the accessibility bus's window events tell:
// when no window of an application is active (this program's panel is in front), its menu bar is the one
// of the window the user left last. Safe to use from any thread.
class AtspiWindowHistory {
public:
    static constexpr int windowsKept = 8;
    static constexpr int applicationsKept = 64;

    void activated(const ObjectRef& window);
    // The windows of the application `service`, most recently activated first (by identity).
    QList<QByteArray> recent(const QString& service) const;

private:
    mutable QMutex mutex_;
    QHash<QString, QList<QByteArray>> windows_;  // by application bus name
    QList<QString> order_;                       // applications, most recent last
};

}  // namespace cv::atspi

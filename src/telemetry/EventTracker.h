#pragma once

#include <QString>
#include <QVariantMap>

namespace cv {

// Where the program's usage events go. Property values are QString, qint64 or bool. Main thread.
class EventTracker {
public:
    virtual ~EventTracker() = default;
    virtual void track(const QString& eventName, const QVariantMap& properties) = 0;
};

}  // namespace cv

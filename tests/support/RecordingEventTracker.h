#pragma once

#include "telemetry/EventTracker.h"

#include <QList>

namespace cv::testing {

class RecordingEventTracker : public EventTracker {
public:
    struct Event {
        QString name;
        QVariantMap properties;
    };
    void track(const QString& eventName, const QVariantMap& properties) override {
        events.append({eventName, properties});
    }
    QList<Event> events;
};

}  // namespace cv::testing

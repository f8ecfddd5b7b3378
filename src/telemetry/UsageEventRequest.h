#pragma once

#include "platform/HttpClient.h"
#include "platform/SystemInfo.h"
#include "telemetry/EventProperties.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace cv {

struct UsageEvent {
    QDateTime timestamp;
    QString sessionId;
    QString name;
    EventProperties properties;
};

// The wire form of one usage event: a compact JSON object with the event, the system's facts and the
// properties as they are.
QByteArray usageEventBody(const UsageEvent& event, const SystemInfo& system);
HttpHeaders usageEventHeaders(const QString& appKey, const SystemInfo& system);

}  // namespace cv

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include "platform/HttpClient.h"
#include "platform/SystemInfo.h"

#include <optional>

namespace cv {

struct UsageEvent {
    QDateTime timestamp;
    QString sessionId;
    QString name;
    QVariantMap properties;  // QString, integer or bool values
};

// The wire form of one usage event: a compact JSON object with the event, the system's facts and the
// properties as they are. None when a property holds anything but a string, an integer or a Boolean.
std::optional<QByteArray> usageEventBody(const UsageEvent& event, const SystemInfo& system);
HttpHeaders usageEventHeaders(const QString& appKey, const SystemInfo& system);

}  // namespace cv

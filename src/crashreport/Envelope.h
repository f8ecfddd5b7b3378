#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace cv::crashreport {

// One event as the service's envelope: the header line (event id, service key, send time), the item header
// with the payload's length, the payload (the event's compact JSON).
QByteArray eventEnvelope(const QString& eventId, const QString& dsn, const QByteArray& eventJson,
                         const QDateTime& sentAt);

}  // namespace cv::crashreport

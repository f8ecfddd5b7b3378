#include "crashreport/Envelope.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace cv::crashreport {

QByteArray eventEnvelope(const QString& eventId, const QString& dsn, const QByteArray& eventJson,
                         const QDateTime& sentAt) {
    const QJsonObject header{{QStringLiteral("event_id"), eventId},
                             {QStringLiteral("dsn"), dsn},
                             {QStringLiteral("sent_at"), sentAt.toUTC().toString(Qt::ISODateWithMs)}};
    const QJsonObject item{{QStringLiteral("type"), QStringLiteral("event")},
                           {QStringLiteral("length"), eventJson.size()},
                           {QStringLiteral("content_type"), QStringLiteral("application/json")}};
    return QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n' +
           QJsonDocument(item).toJson(QJsonDocument::Compact) + '\n' + eventJson + '\n';
}

}  // namespace cv::crashreport

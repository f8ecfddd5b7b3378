#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace cv::crashreport {

// The service key in its URL form, {http|https}://{public key}@{host}[:{port}]/{path...}/{project id}.
struct Dsn {
    QString scheme;
    QString publicKey;
    QString host;
    int port = 0;        // the scheme's default when the key names none
    QString pathPrefix;  // the path before the project id, without a trailing slash; may be empty
    QString projectId;
    QString text;  // the key as given, for the envelope header

    // {scheme}://{host}:{port}{path}/api/{project id}/envelope/
    QUrl envelopeUrl() const;
    // The value of the X-Sentry-Auth header.
    QByteArray authHeader(const QString& clientName) const;
};

// The key parsed; nothing when it is empty or not of that form (another scheme, no key, no project id).
std::optional<Dsn> parseDsn(const QString& text);

}  // namespace cv::crashreport

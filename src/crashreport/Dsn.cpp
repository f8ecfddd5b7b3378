#include "crashreport/Dsn.h"

namespace cv::crashreport {

QUrl Dsn::envelopeUrl() const {
    QUrl url;
    url.setScheme(scheme);
    url.setHost(host);
    url.setPort(port);
    url.setPath(pathPrefix + QStringLiteral("/api/") + projectId + QStringLiteral("/envelope/"));
    return url;
}

QByteArray Dsn::authHeader(const QString& clientName) const {
    return "Sentry sentry_key=" + publicKey.toUtf8() +
           ", sentry_version=7, sentry_client=" + clientName.toUtf8();
}

std::optional<Dsn> parseDsn(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    Dsn dsn;
    dsn.scheme = url.scheme().toLower();
    if (dsn.scheme != QStringLiteral("http") && dsn.scheme != QStringLiteral("https")) {
        return std::nullopt;
    }
    dsn.publicKey = url.userName();
    dsn.host = url.host();
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    const qsizetype lastSlash = path.lastIndexOf(QLatin1Char('/'));
    if (lastSlash < 0) {
        return std::nullopt;
    }
    dsn.projectId = path.mid(lastSlash + 1);
    dsn.pathPrefix = path.left(lastSlash);
    if (dsn.publicKey.isEmpty() || dsn.host.isEmpty() || dsn.projectId.isEmpty() || url.hasQuery() ||
        url.hasFragment()) {
        return std::nullopt;
    }
    dsn.port = url.port(dsn.scheme == QStringLiteral("https") ? 443 : 80);
    dsn.text = text.trimmed();
    return dsn;
}

}  // namespace cv::crashreport

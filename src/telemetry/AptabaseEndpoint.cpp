#include "telemetry/AptabaseEndpoint.h"

#include <QRegularExpression>

namespace cv {

namespace {

std::optional<QString> regionHost(QStringView region) {
    if (region == u"US") {
        return QStringLiteral("https://us.aptabase.com");
    }
    if (region == u"EU") {
        return QStringLiteral("https://eu.aptabase.com");
    }
    if (region == u"DEV") {
        return QStringLiteral("http://localhost:3000");
    }
    return std::nullopt;
}

}  // namespace

std::optional<QUrl> aptabaseEndpoint(const QString& appKey, const QString& hostSetting) {
    static const QRegularExpression keyForm(QStringLiteral("^A-(US|EU|DEV|SH)-[0-9]{10}$"));
    const QRegularExpressionMatch match = keyForm.match(appKey);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    QString host = hostSetting.trimmed();
    if (host.isEmpty()) {
        const std::optional<QString> fromRegion = regionHost(match.capturedView(1));
        if (!fromRegion) {
            return std::nullopt;  // self-hosted without a host
        }
        host = *fromRegion;
    } else if (!host.contains(u"://")) {
        host.prepend(u"https://");
    }
    while (host.endsWith(u'/')) {
        host.chop(1);
    }
    const QUrl url(host + QStringLiteral("/api/v0/event"), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

}  // namespace cv

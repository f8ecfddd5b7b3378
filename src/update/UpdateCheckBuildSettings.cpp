#include "update/UpdateCheckBuildSettings.h"

#include "util/Logging.h"

#ifndef CINDERVAULT_UPDATE_HOST
#define CINDERVAULT_UPDATE_HOST ""
#endif
#ifndef CINDERVAULT_UPDATES_BY_PACKAGE
#define CINDERVAULT_UPDATES_BY_PACKAGE 0
#endif
#ifndef CINDERVAULT_UPDATE_LOOPBACK_HTTP
#define CINDERVAULT_UPDATE_LOOPBACK_HTTP 0
#endif

namespace cv {

std::optional<QUrl> updateManifestUrl(const QString& host) {
    if (host.isEmpty()) {
        return std::nullopt;
    }
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host, QUrl::StrictMode);
    url.setPath(QStringLiteral("/apps/cindervault/latest.json"));
    if (!url.isValid() || url.host().isEmpty()) {
        qCWarning(lcUpdate, "the update host \"%s\" makes no valid URL; updates are not checked",
                  qUtf8Printable(host));
        return std::nullopt;
    }
    return url;
}

std::optional<QUrl> updateManifestUrlFromBuildSettings() {
    return updateManifestUrl(QString::fromUtf8(CINDERVAULT_UPDATE_HOST));
}

UpdateMethod updateMethodFromBuildSettings() {
    if (CINDERVAULT_UPDATES_BY_PACKAGE) {
        return UpdateMethod::packageManager;
    }
    return updateManifestUrlFromBuildSettings() ? UpdateMethod::selfUpdater : UpdateMethod::none;
}

bool isAllowedDownloadUrl(const QUrl& url) {
    if (url.scheme() == QLatin1String("https")) {
        return !url.host().isEmpty();
    }
    const QString host = url.host();
    const bool loopback = host == QLatin1String("localhost") || host == QLatin1String("::1") ||
                          host.startsWith(QLatin1String("127."));
    return CINDERVAULT_UPDATE_LOOPBACK_HTTP && url.scheme() == QLatin1String("http") && loopback;
}

}  // namespace cv

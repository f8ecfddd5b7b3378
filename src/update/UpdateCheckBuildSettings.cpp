#include "update/UpdateCheckBuildSettings.h"

#include "util/Logging.h"

#ifndef CINDERVAULT_UPDATE_HOST
#define CINDERVAULT_UPDATE_HOST ""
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

}  // namespace cv

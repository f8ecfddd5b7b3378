#include "app/AboutContent.h"

#include "telemetry/SystemFacts.h"
#include "util/Logging.h"

#ifndef CINDERVAULT_APP_NAME
#define CINDERVAULT_APP_NAME ""
#endif
#ifndef CINDERVAULT_MAKER_HOST
#define CINDERVAULT_MAKER_HOST ""
#endif
#ifndef CINDERVAULT_COPYRIGHT
#define CINDERVAULT_COPYRIGHT ""
#endif
#ifndef CINDERVAULT_RIGHTS_NOTICE
#define CINDERVAULT_RIGHTS_NOTICE ""
#endif

namespace cv {

namespace {

// The maker's site root over HTTPS, or an empty URL for an empty or unusable host. Only a bare host is
// accepted: a scheme, path, port or user part in the setting would make the links point elsewhere.
QUrl makerSite(const QString& host) {
    if (host.isEmpty()) {
        return {};
    }
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host, QUrl::StrictMode);
    url.setPath(QStringLiteral("/"));
    if (!url.isValid() || url.host().isEmpty() || host.contains(u'/') || host.contains(u':') ||
        host.contains(u'@')) {
        qCWarning(lcApp) << "the maker's web-site host" << host
                         << "is not a host name; the About window shows no links";
        return {};
    }
    return url;
}

}  // namespace

QString AboutContent::versionLine() const {
    return QStringLiteral("Version %1 (%2)").arg(version, build);
}

QString AboutContent::copyrightNotice() const {
    QStringList lines{copyrightLine, rightsLine};
    lines.removeAll(QString());
    return lines.join(u'\n');
}

AboutBuildSettings AboutBuildSettings::compiledIn() {
    return {QString::fromUtf8(CINDERVAULT_APP_NAME), QString::fromUtf8(CINDERVAULT_MAKER_HOST),
            QString::fromUtf8(CINDERVAULT_COPYRIGHT), QString::fromUtf8(CINDERVAULT_RIGHTS_NOTICE)};
}

AboutContent aboutContent(const SystemInfo& system, const AboutBuildSettings& settings) {
    AboutContent content;
    content.appName = settings.appName.isEmpty() ? QStringLiteral("Cindervault") : settings.appName;
    content.version = currentAppVersion(system);
    content.build = currentBuildNumber(system);
    content.makerName = QStringLiteral("Orrowen");
    content.makerUrl = makerSite(settings.makerHost);
    if (!content.makerUrl.isEmpty()) {
        content.productUrl = content.makerUrl.resolved(QUrl(QStringLiteral("/apps/cindervault/")));
    }
    content.copyrightLine =
        settings.copyright.isEmpty() ? QString() : QStringLiteral("© ") + settings.copyright;
    content.rightsLine = settings.rightsNotice;
    return content;
}

}  // namespace cv

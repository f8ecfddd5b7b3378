#include "crashreport/EventScrubber.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

namespace cv::crashreport {

namespace {

QJsonValue withoutHome(const QJsonValue& value, const QRegularExpression& home) {
    if (value.isString()) {
        QString text = value.toString();
        return text.replace(home, QStringLiteral("~"));
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (auto element : array) {
            element = withoutHome(element, home);
        }
        return array;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto member : object) {
            member = withoutHome(member, home);
        }
        return object;
    }
    return value;
}

QString withoutTrailingSlashes(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path;
}

}  // namespace

QJsonObject scrubEvent(QJsonObject event, const QString& homeDirectory) {
    event.remove(QStringLiteral("user"));
    event.remove(QStringLiteral("server_name"));
    const QString home = withoutTrailingSlashes(homeDirectory);
    if (home.size() <= 1) {
        return event;  // no home, or the root: nothing to hide
    }
    // Paths of loaded modules are resolved: a home reached through a symbolic link shows its real path.
    QStringList homes{home};
    const QString resolved = withoutTrailingSlashes(QFileInfo(home).canonicalFilePath());
    if (resolved.size() > 1 && resolved != home) {
        homes.append(resolved);
    }
    std::sort(homes.begin(), homes.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QStringList alternatives;
    for (const QString& each : homes) {
        alternatives.append(QRegularExpression::escape(each));
    }
    // The home folder itself or anything in it, not a longer name beside it (/home/ann, not /home/anna).
    const QRegularExpression pattern(
        QStringLiteral("(?:%1)(?=/|$|[^\\w.-])").arg(alternatives.join(QLatin1Char('|'))));
    return withoutHome(event, pattern).toObject();
}

}  // namespace cv::crashreport

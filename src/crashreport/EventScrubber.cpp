#include "crashreport/EventScrubber.h"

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

}  // namespace

QJsonObject scrubEvent(QJsonObject event, const QString& homeDirectory) {
    event.remove(QStringLiteral("user"));
    event.remove(QStringLiteral("server_name"));
    QString home = homeDirectory;
    while (home.size() > 1 && home.endsWith(QLatin1Char('/'))) {
        home.chop(1);
    }
    if (home.size() <= 1) {
        return event;  // no home, or the root: nothing to hide
    }
    // The home folder itself or anything in it, not a longer name beside it (/home/ann, not /home/anna).
    const QRegularExpression pattern(QRegularExpression::escape(home) + QStringLiteral("(?=/|$|[^\\w.-])"));
    return withoutHome(event, pattern).toObject();
}

}  // namespace cv::crashreport

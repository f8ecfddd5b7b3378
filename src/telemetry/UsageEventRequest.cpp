#include "telemetry/UsageEventRequest.h"

#include "platform/PlatformTraits.h"
#include "telemetry/SystemFacts.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace cv {

namespace {

std::optional<QJsonValue> jsonValue(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::QString:
            return QJsonValue(value.toString());
        case QMetaType::Bool:
            return QJsonValue(value.toBool());
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
            return QJsonValue(value.toLongLong());
        case QMetaType::ULongLong:
            if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max())) {
                return QJsonValue(value.toLongLong());
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

std::optional<QJsonObject> jsonProperties(const QVariantMap& properties) {
    QJsonObject object;
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        const std::optional<QJsonValue> value = jsonValue(it.value());
        if (!value) {
            return std::nullopt;
        }
        object.insert(it.key(), *value);
    }
    return object;
}

QString sdkVersion(const SystemInfo& system) {
    return QStringLiteral("cindervault-") + QString::fromLatin1(platform::osName).toLower() + u'@' +
           currentAppVersion(system);
}

QJsonObject systemProperties(const SystemInfo& system) {
    return {
        {QStringLiteral("isDebug"), false},
        {QStringLiteral("locale"), system.localeIdentifier()},
        {QStringLiteral("osName"), QString::fromLatin1(platform::osName)},
        {QStringLiteral("osVersion"), osVersionString(system)},
        {QStringLiteral("appVersion"), currentAppVersion(system)},
        {QStringLiteral("appBuildNumber"), currentBuildNumber(system)},
        {QStringLiteral("sdkVersion"), sdkVersion(system)},
        {QStringLiteral("deviceModel"), hardwareModel(system)},
    };
}

}  // namespace

std::optional<QByteArray> usageEventBody(const UsageEvent& event, const SystemInfo& system) {
    const std::optional<QJsonObject> props = jsonProperties(event.properties);
    if (!props) {
        return std::nullopt;
    }
    const QJsonObject body{
        {QStringLiteral("timestamp"), event.timestamp.toUTC().toString(Qt::ISODate)},
        {QStringLiteral("sessionId"), event.sessionId},
        {QStringLiteral("eventName"), event.name},
        {QStringLiteral("systemProps"), systemProperties(system)},
        {QStringLiteral("props"), *props},
    };
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

HttpHeaders usageEventHeaders(const QString& appKey, const SystemInfo& system) {
    const QString userAgent = QString::fromLatin1(platform::osName) + u'/' + osVersionString(system) + u' ' +
                              system.localeLanguageCode();
    return {
        {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")},
        {QByteArrayLiteral("App-Key"), appKey.toUtf8()},
        {QByteArrayLiteral("User-Agent"), userAgent.toUtf8()},
    };
}

}  // namespace cv

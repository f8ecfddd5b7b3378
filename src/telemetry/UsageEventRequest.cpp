#include "telemetry/UsageEventRequest.h"

#include "platform/PlatformTraits.h"
#include "telemetry/SystemFacts.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace cv {

namespace {

QJsonValue jsonValue(const PropertyValue& property) {
    return std::visit([](const auto& value) { return QJsonValue(value); }, property.value());
}

QJsonObject jsonProperties(const EventProperties& properties) {
    QJsonObject object;
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        object.insert(it.key(), jsonValue(it.value()));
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

QByteArray usageEventBody(const UsageEvent& event, const SystemInfo& system) {
    const QJsonObject body{
        {QStringLiteral("timestamp"), event.timestamp.toUTC().toString(Qt::ISODate)},
        {QStringLiteral("sessionId"), event.sessionId},
        {QStringLiteral("eventName"), event.name},
        {QStringLiteral("systemProps"), systemProperties(system)},
        {QStringLiteral("props"), jsonProperties(event.properties)},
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

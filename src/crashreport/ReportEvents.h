#pragma once

#include "crashreport/CrashRecord.h"
#include "telemetry/CrashReporting.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace cv::crashreport {

// The facts of one run that every report of it carries: its release and environment, the system's contexts
// ("os", "device", "app") and the loaded modules ("debug_meta.images").
struct RunFacts {
    QString release;
    QString environment;
    QJsonObject contexts;
    QJsonArray images;

    QJsonObject toJson() const;
    static RunFacts fromJson(const QJsonObject& object);
};

// The events the client reports, in the service's event form (platform "native"). None carries a user or a
// server name; the filter removes them all the same.
QJsonObject handledErrorEvent(const RunFacts& facts, const CapturedError& error, const QVariantMap& extras,
                              const QDateTime& time);
// "App Hanging" (mechanism "AppHang", handled) with the main thread's stack, innermost first.
QJsonObject appHangEvent(const RunFacts& facts, const QList<quint64>& mainThreadFrames,
                         std::chrono::milliseconds timeout, const QDateTime& time);
// A crash of an earlier run, level fatal, the exception named after its signal.
QJsonObject crashEvent(const RunFacts& facts, const CrashRecord& record);

// The event's id (32 hex digits).
QString eventId(const QJsonObject& event);

}  // namespace cv::crashreport

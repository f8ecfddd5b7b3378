#include "crashreport/ReportEvents.h"

#include "crashreport/StackCapture.h"

#include <QUuid>

#include <csignal>
#include <cstdlib>
#include <memory>

#include <cxxabi.h>

namespace cv::crashreport {

namespace {

const QString sdkName = QStringLiteral("cindervault.crashreport");

QString hexAddress(quint64 value) {
    return QStringLiteral("0x") + QString::number(value, 16);
}

QJsonObject baseEvent(const RunFacts& facts, const QString& level, const QDateTime& time) {
    return {{QStringLiteral("event_id"), QUuid::createUuid().toString(QUuid::Id128)},
            {QStringLiteral("timestamp"), time.toUTC().toString(Qt::ISODate)},
            {QStringLiteral("platform"), QStringLiteral("native")},
            {QStringLiteral("level"), level},
            {QStringLiteral("release"), facts.release},
            {QStringLiteral("environment"), facts.environment},
            {QStringLiteral("contexts"), facts.contexts},
            {QStringLiteral("sdk"), QJsonObject{{QStringLiteral("name"), sdkName},
                                                {QStringLiteral("version"), QStringLiteral("1.0.0")}}}};
}

// Frames oldest first, as the service reads them.
QJsonObject stacktrace(const QList<quint64>& innermostFirst) {
    QJsonArray frames;
    for (auto at = innermostFirst.crbegin(); at != innermostFirst.crend(); ++at) {
        frames.append(QJsonObject{{QStringLiteral("instruction_addr"), hexAddress(*at)}});
    }
    return {{QStringLiteral("frames"), frames}};
}

QJsonObject exception(const QString& type, const QString& value, QJsonObject mechanism) {
    return {{QStringLiteral("type"), type},
            {QStringLiteral("value"), value},
            {QStringLiteral("mechanism"), mechanism}};
}

void setException(QJsonObject& event, const QJsonObject& exceptionValue) {
    event.insert(QStringLiteral("exception"),
                 QJsonObject{{QStringLiteral("values"), QJsonArray{exceptionValue}}});
}

void setImages(QJsonObject& event, const RunFacts& facts) {
    event.insert(QStringLiteral("debug_meta"), QJsonObject{{QStringLiteral("images"), facts.images}});
}

struct SignalName {
    int number;
    const char* name;
    const char* description;
};

constexpr SignalName signalNames[] = {
    {SIGSEGV, "SIGSEGV", "Segmentation fault"},
    {SIGBUS, "SIGBUS", "Bus error"},
    {SIGILL, "SIGILL", "Illegal instruction"},
    {SIGFPE, "SIGFPE", "Floating-point exception"},
    {SIGABRT, "SIGABRT", "Aborted"},
    {SIGTRAP, "SIGTRAP", "Trace trap"},
};

QString demangled(const QString& mangled) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(mangled.toLatin1().constData(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? QString::fromLatin1(name.get()) : mangled;
}

QString crashDescription(const CrashRecord& record, const SignalName* name) {
    if (record.terminated) {
        return record.exceptionType.isEmpty() ? QStringLiteral("std::terminate called")
                                              : QStringLiteral("std::terminate called after an uncaught %1")
                                                    .arg(demangled(record.exceptionType));
    }
    const QString what = name != nullptr ? QString::fromLatin1(name->description)
                                         : QStringLiteral("Signal %1").arg(record.signal);
    if (record.signal == SIGSEGV || record.signal == SIGBUS) {
        // Only a fault has an address; a signal sent (kill, raise: si_code <= 0) has the sender's ids there.
        return record.code > 0 ? QStringLiteral("%1 at %2").arg(what, hexAddress(record.faultAddress))
                               : QStringLiteral("%1, sent by kill or raise (no fault address)").arg(what);
    }
    return what;
}

}  // namespace

QJsonObject RunFacts::toJson() const {
    return {{QStringLiteral("release"), release},
            {QStringLiteral("environment"), environment},
            {QStringLiteral("contexts"), contexts},
            {QStringLiteral("images"), images}};
}

RunFacts RunFacts::fromJson(const QJsonObject& object) {
    return {object.value(QStringLiteral("release")).toString(),
            object.value(QStringLiteral("environment")).toString(),
            object.value(QStringLiteral("contexts")).toObject(),
            object.value(QStringLiteral("images")).toArray()};
}

QJsonObject handledErrorEvent(const RunFacts& facts, const CapturedError& error, const QVariantMap& extras,
                              const QDateTime& time) {
    QJsonObject event = baseEvent(facts, QStringLiteral("error"), time);
    setException(event, exception(error.type, error.description,
                                  {{QStringLiteral("type"), QStringLiteral("generic")},
                                   {QStringLiteral("handled"), true}}));
    event.insert(QStringLiteral("extra"), QJsonObject::fromVariantMap(extras));
    return event;
}

QJsonObject appHangEvent(const RunFacts& facts, const QList<quint64>& mainThreadFrames,
                         std::chrono::milliseconds timeout, const QDateTime& time) {
    QJsonObject event = baseEvent(facts, QStringLiteral("error"), time);
    QJsonObject value = exception(
        QStringLiteral("App Hanging"),
        QStringLiteral("The main thread did not run its event loop for at least %1 ms.").arg(timeout.count()),
        {{QStringLiteral("type"), QStringLiteral("AppHang")}, {QStringLiteral("handled"), true}});
    value.insert(QStringLiteral("stacktrace"), stacktrace(mainThreadFrames));
    setException(event, value);
    setImages(event, facts);
    return event;
}

QJsonObject crashEvent(const RunFacts& facts, const CrashRecord& record) {
    QJsonObject event =
        baseEvent(facts, QStringLiteral("fatal"), QDateTime::fromSecsSinceEpoch(record.time, Qt::UTC));
    const SignalName* name = nullptr;
    for (const SignalName& candidate : signalNames) {
        if (candidate.number == record.signal) {
            name = &candidate;
        }
    }
    const QString type =
        name != nullptr ? QString::fromLatin1(name->name) : QStringLiteral("signal %1").arg(record.signal);
    QJsonObject value = exception(
        type, crashDescription(record, name),
        {{QStringLiteral("type"),
          record.terminated ? QStringLiteral("terminate") : QStringLiteral("signalhandler")},
         {QStringLiteral("handled"), false},
         {QStringLiteral("meta"),
          QJsonObject{{QStringLiteral("signal"), QJsonObject{{QStringLiteral("number"), record.signal},
                                                             {QStringLiteral("code"), record.code},
                                                             {QStringLiteral("name"), type}}}}}});
    value.insert(QStringLiteral("stacktrace"),
                 stacktrace(framesFromInterruption(record.interruptedAddress, record.frames)));
    value.insert(QStringLiteral("thread_id"), record.threadId);
    setException(event, value);
    setImages(event, facts);
    event.insert(QStringLiteral("threads"),
                 QJsonObject{{QStringLiteral("values"),
                              QJsonArray{QJsonObject{{QStringLiteral("id"), record.threadId},
                                                     {QStringLiteral("crashed"), true},
                                                     {QStringLiteral("main"), record.onMainThread}}}}});
    return event;
}

QString eventId(const QJsonObject& event) {
    return event.value(QStringLiteral("event_id")).toString();
}

}  // namespace cv::crashreport

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace cv::crashreport {

// What the crash handler wrote about one crash (see CrashHandler).
struct CrashRecord {
    int signal = 0;
    int code = 0;
    quint64 faultAddress = 0;
    quint64 interruptedAddress = 0;
    qint64 threadId = 0;
    bool onMainThread = false;
    qint64 time = 0;          // seconds since 1970, UTC
    bool terminated = false;  // through std::terminate
    QString exceptionType;    // the uncaught exception's mangled type name, when there was one
    QList<quint64> frames;    // innermost first, as captured (the handler's own frames included)
    bool complete = false;    // the handler finished writing it
};

// The record read back; nothing when it is not one (no signal line).
std::optional<CrashRecord> parseCrashRecord(const QByteArray& text);

}  // namespace cv::crashreport

#include "crashreport/CrashRecord.h"

namespace cv::crashreport {

namespace {

quint64 number(const QByteArray& text) {
    bool ok = false;
    const quint64 value =
        text.startsWith("0x") ? text.mid(2).toULongLong(&ok, 16) : text.toULongLong(&ok, 10);
    return ok ? value : 0;
}

}  // namespace

std::optional<CrashRecord> parseCrashRecord(const QByteArray& text) {
    CrashRecord record;
    bool hasSignal = false;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype space = line.indexOf(' ');
        const QByteArray key = space < 0 ? line : line.left(space);
        const QByteArray value = space < 0 ? QByteArray() : line.mid(space + 1);
        if (key == "signal") {
            record.signal = int(number(value));
            hasSignal = record.signal > 0;
        } else if (key == "code") {
            record.code = value.toInt();
        } else if (key == "address") {
            record.faultAddress = number(value);
        } else if (key == "pc") {
            record.interruptedAddress = number(value);
        } else if (key == "thread") {
            record.threadId = qint64(number(value));
        } else if (key == "main") {
            record.onMainThread = value == "1";
        } else if (key == "time") {
            record.time = qint64(number(value));
        } else if (key == "terminate") {
            record.terminated = true;
            record.exceptionType = value == "-" ? QString() : QString::fromLatin1(value);
        } else if (key == "frame") {
            record.frames.append(number(value));
        } else if (key == "end") {
            record.complete = true;
        }
    }
    if (!hasSignal) {
        return std::nullopt;
    }
    return record;
}

}  // namespace cv::crashreport

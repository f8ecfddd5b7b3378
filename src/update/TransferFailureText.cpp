#include "update/TransferFailureText.h"

#include <chrono>

namespace cv {

namespace {

QString durationForPeople(std::chrono::milliseconds duration) {
    using namespace std::chrono;
    const auto seconds = duration_cast<std::chrono::seconds>(duration).count();
    if (seconds >= 120 && seconds % 60 == 0) {
        return QStringLiteral("%1 minutes").arg(seconds / 60);
    }
    return seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds);
}

}  // namespace

QString sizeForPeople(qint64 bytes) {
    constexpr double mega = 1e6;
    constexpr double giga = 1e9;
    if (bytes >= qint64(giga)) {
        return QStringLiteral("%1 GB").arg(QString::number(double(bytes) / giga, 'g', 3));
    }
    if (bytes >= qint64(mega)) {
        return QStringLiteral("%1 MB").arg(QString::number(double(bytes) / mega, 'g', 3));
    }
    return QStringLiteral("%1 bytes").arg(bytes);
}

QString transferFailureText(const QString& what, TransferFailure failure, const TransferLimits& limits,
                            const QString& transportText) {
    switch (failure) {
        case TransferFailure::Stalled:
            return QStringLiteral("%1 stopped: nothing arrived for %2.")
                .arg(what, durationForPeople(limits.stall));
        case TransferFailure::TimedOut:
            return QStringLiteral("%1 stopped: it took longer than %2.")
                .arg(what, durationForPeople(limits.overall));
        case TransferFailure::TooLarge:
            return QStringLiteral("%1 stopped: the server sent more than %2.")
                .arg(what, sizeForPeople(limits.maxBytes));
        case TransferFailure::Transport:
            break;
    }
    return transportText;
}

}  // namespace cv

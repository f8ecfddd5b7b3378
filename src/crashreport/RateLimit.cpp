#include "crashreport/RateLimit.h"

#include "util/Logging.h"

#include <QFile>
#include <QSaveFile>

#include <cmath>

namespace cv::crashreport {

namespace {

constexpr std::chrono::seconds defaultPause{60};

// "retry_after:categories:scope[:…]" entries, comma-separated; categories semicolon-separated, none = all.
std::optional<std::chrono::seconds> pauseOfRateLimits(const QByteArray& header) {
    std::optional<std::chrono::seconds> longest;
    for (const QByteArray& entry : header.split(',')) {
        const QList<QByteArray> fields = entry.trimmed().split(':');
        bool ok = false;
        const double seconds = fields.value(0).trimmed().toDouble(&ok);
        if (!ok || seconds < 0) {
            continue;
        }
        const QList<QByteArray> categories = fields.value(1).trimmed().split(';');
        const bool ours = fields.value(1).trimmed().isEmpty() || categories.contains("error");
        if (ours) {
            const std::chrono::seconds pause{qint64(std::ceil(seconds))};
            longest = longest ? std::max(*longest, pause) : pause;
        }
    }
    return longest;
}

std::optional<std::chrono::seconds> pauseOfRetryAfter(const QByteArray& header, const QDateTime& now) {
    bool ok = false;
    const double seconds = header.trimmed().toDouble(&ok);
    if (ok && seconds >= 0) {
        return std::chrono::seconds{qint64(std::ceil(seconds))};
    }
    QString text = QString::fromLatin1(header.trimmed());
    if (text.endsWith(QStringLiteral(" GMT"))) {
        text = text.chopped(3) + QStringLiteral("+0000");  // the HTTP form; Qt reads the numeric zone
    }
    const QDateTime date = QDateTime::fromString(text, Qt::RFC2822Date);
    if (date.isValid()) {
        return std::chrono::seconds{std::max<qint64>(0, now.secsTo(date))};
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::chrono::seconds> requestedPause(int status, const QByteArray& retryAfter,
                                                   const QByteArray& rateLimits, const QDateTime& now) {
    if (!rateLimits.trimmed().isEmpty()) {
        if (const auto pause = pauseOfRateLimits(rateLimits)) {
            return pause;
        }
    }
    if (status != 429) {
        return std::nullopt;
    }
    return pauseOfRetryAfter(retryAfter, now).value_or(defaultPause);
}

SendingPause::SendingPause(QString file) : file_(std::move(file)) {
    QFile stored(file_);
    if (stored.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const qint64 msecs = stored.readAll().trimmed().toLongLong(&ok);
        if (ok) {
            until_ = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
        }
    }
}

void SendingPause::extendTo(const QDateTime& until) {
    if (until_.isValid() && until <= until_) {
        return;
    }
    until_ = until;
    QSaveFile file(file_);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(until.toMSecsSinceEpoch())) < 0 ||
        !file.commit()) {
        qCWarning(lcCrashReport, "cannot keep the service's pause in %s: %s", qUtf8Printable(file_),
                  qUtf8Printable(file.errorString()));
    }
}

}  // namespace cv::crashreport

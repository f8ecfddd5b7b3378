#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace cv::crashreport {

// How long the service asked us to send no events, from a reply: X-Sentry-Rate-Limits (the limits of the
// "error" category or of all categories) first, else Retry-After on a 429 (seconds or an HTTP date), else
// a minute on a 429. Nothing when the reply asks for no pause.
std::optional<std::chrono::seconds> requestedPause(int status, const QByteArray& retryAfter,
                                                   const QByteArray& rateLimits, const QDateTime& now);

// The end of the pause the service asked for, kept in a file so that the next run keeps to it too.
class SendingPause {
public:
    explicit SendingPause(QString file);

    QDateTime until() const { return until_; }
    bool isActive(const QDateTime& now) const { return until_.isValid() && now < until_; }
    void extendTo(const QDateTime& until);

private:
    QString file_;
    QDateTime until_;
};

}  // namespace cv::crashreport

#include "crashreport/ReportSender.h"

#include "crashreport/CrashRecord.h"
#include "crashreport/Envelope.h"
#include "util/Logging.h"

#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>

namespace cv::crashreport {

namespace {

constexpr int transferTimeoutMSecs = 10'000;

std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

// The event id is the part of the spool's file name after the time.
QString eventIdOfName(const QString& name) {
    return name.section(QLatin1Char('-'), 1).section(QLatin1Char('.'), 0, 0);
}

}  // namespace

ReportSender::ReportSender(Dsn dsn, ReportSpool spool, CrashRecordFolder crashes, RunFacts currentFacts,
                           EventFilter filter)
    : dsn_(std::move(dsn))
    , spool_(std::move(spool))
    , crashes_(std::move(crashes))
    , currentFacts_(std::move(currentFacts))
    , filter_(std::move(filter))
    , pause_(spool_.folder() + QStringLiteral("/pause-until"))
    , sendingLock_(spool_.folder() + QStringLiteral("/sending.lock"))
    , retry_(new QTimer(this))
    , deadlineTimer_(new QTimer(this)) {
    retry_->setSingleShot(true);
    connect(retry_, &QTimer::timeout, this, &ReportSender::sendPending);
    deadlineTimer_->setSingleShot(true);
    connect(deadlineTimer_, &QTimer::timeout, this, [this] {
        if (reply_) {
            reply_->abort();  // its finished handler ends the thread
        } else {
            endThread();
        }
    });
    sendingLock_.setStaleLockTime(0);  // never stale by age; a dead holder's lock is taken over
}

ReportSender::~ReportSender() = default;

QString ReportSender::clientName() {
    return QStringLiteral("cindervault.crashreport/1.0.0");
}

bool ReportSender::storeFiltered(QJsonObject event) {
    return spool_.store(filter_(std::move(event)));
}

void ReportSender::submit(QJsonObject event) {
    if (storeFiltered(std::move(event))) {
        failed_ = false;
        sendPending();
    }
}

void ReportSender::collectCrashes() {
    for (const CrashRecordFolder::EndedRun& run : crashes_.endedRuns()) {
        if (!run.recordFile.isEmpty()) {
            const auto text = readFile(run.recordFile);
            const auto record = text ? parseCrashRecord(*text) : std::nullopt;
            RunFacts facts = currentFacts_;
            if (const auto factsText = readFile(run.factsFile)) {
                facts = RunFacts::fromJson(QJsonDocument::fromJson(*factsText).object());
            } else {
                facts.images = {};  // another run's modules are unknown
            }
            if (!record) {
                qCWarning(lcCrashReport, "unreadable crash record %s dropped",
                          qUtf8Printable(run.recordFile));
            } else if (!storeFiltered(crashEvent(facts, *record))) {
                continue;  // kept for the next start
            }
            QFile::remove(run.recordFile);
        }
        if (!run.factsFile.isEmpty()) {
            QFile::remove(run.factsFile);
        }
    }
}

void ReportSender::sendPending() {
    failed_ = false;
    sendNext();
}

void ReportSender::finish(QDeadlineTimer deadline) {
    finishing_ = true;
    deadline_ = deadline;
    deadlineTimer_->start(int(qMax<qint64>(0, deadline.remainingTime())));
    sendNext();
}

void ReportSender::sendNext() {
    if (reply_) {
        return;
    }
    if (failed_) {
        stopIfFinishing();
        return;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (pause_.isActive(now)) {
        const qint64 wait = now.msecsTo(pause_.until());
        if (finishing_ && wait >= deadline_.remainingTime()) {
            endThread();
            return;
        }
        retry_->start(int(qMin<qint64>(wait, std::numeric_limits<int>::max())));
        return;
    }
    const QStringList names = spool_.pending();
    if (names.isEmpty()) {
        stopIfFinishing();
        return;
    }
    if (!sendingLock_.tryLock(0)) {
        qCDebug(lcCrashReport, "another process sends the waiting reports");
        stopIfFinishing();
        return;
    }
    const QString name = names.first();
    const std::optional<QByteArray> json = spool_.read(name);
    if (!json) {
        qCWarning(lcCrashReport, "unreadable report %s dropped", qUtf8Printable(name));
        spool_.remove(name);
        sendingLock_.unlock();
        QMetaObject::invokeMethod(this, &ReportSender::sendNext, Qt::QueuedConnection);
        return;
    }
    if (network_ == nullptr) {
        network_ = new QNetworkAccessManager(this);
        network_->setTransferTimeout(transferTimeoutMSecs);
    }
    QNetworkRequest request(dsn_.envelopeUrl());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-sentry-envelope"));
    request.setRawHeader("X-Sentry-Auth", dsn_.authHeader(clientName()));
    request.setHeader(QNetworkRequest::UserAgentHeader, clientName());
    reply_ = network_->post(request, eventEnvelope(eventIdOfName(name), dsn_.text, *json, now));
    connect(reply_, &QNetworkReply::finished, this, [this, name] { onReplied(name); });
}

void ReportSender::onReplied(const QString& name) {
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->deleteLater();
    sendingLock_.unlock();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (const auto pause = requestedPause(status, reply->rawHeader("Retry-After"),
                                          reply->rawHeader("X-Sentry-Rate-Limits"), now)) {
        qCWarning(lcCrashReport, "the service asks for a pause of %lld s", qlonglong(pause->count()));
        pause_.extendTo(now.addSecs(pause->count()));
    }
    if (status >= 200 && status < 300) {
        qCDebug(lcCrashReport, "report %s sent", qUtf8Printable(name));
        spool_.remove(name);
    } else if (status >= 400 && status < 500 && status != 429 && status != 408) {
        qCWarning(lcCrashReport, "the service refused report %s (HTTP %d): dropped", qUtf8Printable(name),
                  status);
        spool_.remove(name);
    } else if (status != 429) {
        qCWarning(lcCrashReport, "report %s not sent, it waits for the next start: %s", qUtf8Printable(name),
                  status != 0 ? qUtf8Printable(QStringLiteral("HTTP %1").arg(status))
                              : qUtf8Printable(reply->errorString()));
        failed_ = true;
    }
    if (finishing_ && deadline_.hasExpired()) {
        endThread();
        return;
    }
    sendNext();
}

void ReportSender::stopIfFinishing() {
    if (finishing_) {
        endThread();
    }
}

void ReportSender::endThread() {
    retry_->stop();
    deadlineTimer_->stop();
    if (QNetworkReply* reply = reply_) {
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    sendingLock_.unlock();
    thread()->quit();
}

}  // namespace cv::crashreport

#include "platform/qt/NetworkHttpDownload.h"

#include "platform/qt/TransferWatch.h"
#include "util/Logging.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTemporaryFile>

#include <algorithm>

namespace cv {

namespace {

// Whether the server answered with a page of its own (a 404, a 500): it is delivered like any body, since the
// status is not looked at; the next step finds that the page is no archive.
bool answeredWithPage(const QNetworkReply* reply) {
    const int error = reply->error();
    const bool statusError =
        (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
        (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
    return statusError && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

// One transfer: the reply's body goes to a new file of the folder, handed over when the transfer ends, or
// removed when the task goes first. A body that cannot be written stops the transfer.
class NetworkDownloadTask final : public DownloadTask {
public:
    NetworkDownloadTask(QNetworkReply* reply, const QString& folder, const TransferLimits& limits,
                        HttpDownload::Observer observer)
        : reply_(reply), watch_(new TransferWatch(reply, limits)), observer_(std::move(observer)) {
        file_.setFileTemplate(folder + QStringLiteral("/download-XXXXXX"));
        if (!file_.open()) {
            writeError_ = file_.errorString();
            qCWarning(lcUpdate, "cannot make a file for the download in %s: %s", qUtf8Printable(folder),
                      qUtf8Printable(writeError_));
        }
        QObject::connect(watch_, &TransferWatch::bodyArrived, reply_,
                         [this](const QByteArray& bytes) { write(bytes); });
        QObject::connect(reply_, &QNetworkReply::finished, reply_, [this] { finish(); });
    }

    ~NetworkDownloadTask() override {
        if (reply_) {
            reply_->disconnect();
            reply_->abort();
            reply_->deleteLater();
        }
    }

private:
    // Progress is told from what arrived, not from the reply's progress signal, which Qt holds back when
    // it comes sooner than 0.1 s after the last one.
    void write(const QByteArray& bytes) {
        if (!writeError_.isEmpty()) {
            return;
        }
        if (file_.write(bytes) != bytes.size()) {
            writeError_ = file_.errorString();
            qCWarning(lcUpdate, "cannot save the download: %s", qUtf8Printable(writeError_));
            reply_->abort();
            return;
        }
        const qint64 total = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (total > 0 && observer_.progress) {
            observer_.progress(std::min(1.0, double(watch_->received()) / double(total)));
        }
    }

    DownloadOutcome outcome() {
        if (const auto failure = watch_->failure()) {
            return {DownloadOutcome::Kind::Failed, {}, reply_->errorString(), *failure};
        }
        if (!writeError_.isEmpty()) {
            return {
                DownloadOutcome::Kind::Failed, {}, QStringLiteral("Failed to save download: ") + writeError_};
        }
        if (reply_->error() == QNetworkReply::OperationCanceledError) {
            return {DownloadOutcome::Kind::Cancelled, {}, {}};
        }
        if (reply_->error() != QNetworkReply::NoError && !answeredWithPage(reply_)) {
            return {DownloadOutcome::Kind::Failed, {}, reply_->errorString()};
        }
        if (!file_.flush()) {
            return {DownloadOutcome::Kind::Failed,
                    {},
                    QStringLiteral("Failed to save download: ") + file_.errorString()};
        }
        file_.setAutoRemove(false);
        file_.close();
        return {DownloadOutcome::Kind::Delivered, file_.fileName(), {}};
    }

    void finish() {
        const DownloadOutcome result = outcome();
        reply_->disconnect();
        reply_->deleteLater();
        reply_ = nullptr;
        // Last: the observer may destroy this task.
        const auto finished = observer_.finished;
        if (finished) {
            finished(result);
        }
    }

    QNetworkReply* reply_;
    TransferWatch* watch_;  // the reply's child
    HttpDownload::Observer observer_;
    QTemporaryFile file_;
    QString writeError_;
};

}  // namespace

std::unique_ptr<DownloadTask> NetworkHttpDownload::start(const QUrl& url, const QString& folder,
                                                         const TransferLimits& limits, Observer observer) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return std::make_unique<NetworkDownloadTask>(manager_.get(request), folder, limits, std::move(observer));
}

}  // namespace cv

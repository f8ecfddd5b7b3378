#include "platform/qt/NetworkHttpDownload.h"

#include "util/Logging.h"

#include <QDir>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTemporaryFile>

#include <algorithm>

namespace cv {

namespace {

constexpr int transferTimeoutMSecs = 30'000;

// Whether the server answered with a page of its own (a 404, a 500): it is delivered like any body, since the
// status is not looked at; the next step finds that the page is no archive.
bool answeredWithPage(const QNetworkReply* reply) {
    const int error = reply->error();
    const bool statusError =
        (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
        (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
    return statusError && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

// One transfer: the reply's body goes to a temporary file that is handed over when the transfer ends, or
// removed when the task goes first.
class NetworkDownloadTask final : public DownloadTask {
public:
    NetworkDownloadTask(QNetworkReply* reply, HttpDownload::Observer observer)
        : reply_(reply), observer_(std::move(observer)) {
        file_.setFileTemplate(QDir::tempPath() + QStringLiteral("/cindervault-download-XXXXXX"));
        if (!file_.open()) {
            qCWarning(lcUpdate, "cannot make a file for the download: %s",
                      qUtf8Printable(file_.errorString()));
        }
        QObject::connect(reply_, &QNetworkReply::readyRead, reply_, [this] { writeArrived(); });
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
    void writeArrived() {
        const QByteArray bytes = reply_->readAll();
        if (bytes.isEmpty()) {
            return;
        }
        received_ += bytes.size();
        if (file_.isOpen() && file_.write(bytes) != bytes.size()) {
            qCWarning(lcUpdate, "cannot save the download: %s", qUtf8Printable(file_.errorString()));
            file_.close();
        }
        const qint64 total = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (total > 0 && observer_.progress) {
            observer_.progress(std::min(1.0, double(received_) / double(total)));
        }
    }

    void finish() {
        writeArrived();
        DownloadOutcome outcome;
        if (reply_->error() == QNetworkReply::OperationCanceledError) {
            outcome.kind = DownloadOutcome::Kind::Cancelled;
        } else if (reply_->error() != QNetworkReply::NoError && !answeredWithPage(reply_)) {
            outcome.kind = DownloadOutcome::Kind::Failed;
            outcome.error = reply_->errorString();
        } else {
            outcome.kind = DownloadOutcome::Kind::Delivered;
            if (file_.isOpen() && file_.flush()) {
                file_.setAutoRemove(false);
                outcome.file = file_.fileName();
                file_.close();
            }
        }
        reply_->disconnect();
        reply_->deleteLater();
        reply_ = nullptr;
        // Last: the observer may destroy this task.
        const auto finished = observer_.finished;
        if (finished) {
            finished(outcome);
        }
    }

    QNetworkReply* reply_;
    HttpDownload::Observer observer_;
    QTemporaryFile file_;
    qint64 received_ = 0;
};

}  // namespace

NetworkHttpDownload::NetworkHttpDownload() {
    manager_.setTransferTimeout(transferTimeoutMSecs);
}

std::unique_ptr<DownloadTask> NetworkHttpDownload::start(const QUrl& url, Observer observer) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return std::make_unique<NetworkDownloadTask>(manager_.get(request), std::move(observer));
}

}  // namespace cv

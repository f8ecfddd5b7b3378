#include "platform/qt/TransferWatch.h"

#include <QNetworkReply>

namespace cv {

namespace {

constexpr qint64 replyBufferBytes = qint64(1) << 20;

}  // namespace

TransferWatch::TransferWatch(QNetworkReply* reply, const TransferLimits& limits)
    : QObject(reply), reply_(reply), limits_(limits) {
    reply->setReadBufferSize(replyBufferBytes);
    stall_.setSingleShot(true);
    overall_.setSingleShot(true);
    connect(&stall_, &QTimer::timeout, this, [this] { trip(TransferFailure::Stalled); });
    connect(&overall_, &QTimer::timeout, this, [this] { trip(TransferFailure::TimedOut); });
    // The headers restart the stall time too: the first sign of a live server.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (stall_.isActive()) {
            stall_.start();
        }
        checkAnnouncedSize();
    });
    connect(reply, &QNetworkReply::readyRead, this, &TransferWatch::readArrived);
    connect(reply, &QNetworkReply::finished, this, [this] {
        readArrived();
        stall_.stop();
        overall_.stop();
    });
    if (limits.stall.count() > 0) {
        stall_.start(limits.stall);
    }
    if (limits.overall.count() > 0) {
        overall_.start(limits.overall);
    }
}

void TransferWatch::readArrived() {
    if (failure_) {
        return;
    }
    const QByteArray bytes = reply_->readAll();
    if (bytes.isEmpty()) {
        return;
    }
    received_ += bytes.size();
    if (limits_.maxBytes > 0 && received_ > limits_.maxBytes) {
        trip(TransferFailure::TooLarge);
        return;
    }
    if (stall_.isActive()) {
        stall_.start();
    }
    Q_EMIT bodyArrived(bytes);
}

void TransferWatch::checkAnnouncedSize() {
    const QVariant announced = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (limits_.maxBytes > 0 && announced.isValid() && announced.toLongLong() > limits_.maxBytes) {
        trip(TransferFailure::TooLarge);
    }
}

void TransferWatch::trip(TransferFailure failure) {
    if (failure_ || reply_->isFinished()) {
        return;
    }
    failure_ = failure;
    stall_.stop();
    overall_.stop();
    reply_->abort();
}

}  // namespace cv

#pragma once

#include "platform/TransferLimits.h"

#include <QObject>
#include <QTimer>

#include <optional>

class QNetworkReply;

namespace cv {

// Reads one reply's body as it arrives and holds the reply to its limits: aborts it when no byte came for
// the stall time, when the overall time is over, or when the body grows, or is announced, past the size
// bound; failure() then says which. The reply's buffer is kept small, so that a fast server cannot pile up
// more than that in memory. Made right after the request, before anyone else connects to the reply's
// finished(), so that all of the body has been handed out by then. A child of the reply. Main thread.
class TransferWatch final : public QObject {
    Q_OBJECT

public:
    TransferWatch(QNetworkReply* reply, const TransferLimits& limits);

    // The limit the reply broke, if it was aborted for one.
    std::optional<TransferFailure> failure() const { return failure_; }
    qint64 received() const { return received_; }

Q_SIGNALS:
    // The next piece of the body, within the bounds.
    void bodyArrived(const QByteArray& bytes);

private:
    void readArrived();
    void trip(TransferFailure failure);
    void checkAnnouncedSize();

    QNetworkReply* reply_;
    TransferLimits limits_;
    QTimer stall_;
    QTimer overall_;
    qint64 received_ = 0;
    std::optional<TransferFailure> failure_;
};

}  // namespace cv

#pragma once

#include "platform/HttpDownload.h"

#include <QNetworkAccessManager>

namespace cv {

// Downloads over QNetworkAccessManager into a file of the given folder, written as the body arrives. Main
// thread.
class NetworkHttpDownload final : public HttpDownload {
public:
    std::unique_ptr<DownloadTask> start(const QUrl& url, const QString& folder, const TransferLimits& limits,
                                        Observer observer) override;

private:
    QNetworkAccessManager manager_;
};

}  // namespace cv

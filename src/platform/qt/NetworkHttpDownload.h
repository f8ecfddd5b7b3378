#pragma once

#include "platform/HttpDownload.h"

#include <QNetworkAccessManager>

namespace cv {

// Downloads over QNetworkAccessManager into a file of the temporary folder, written as the body arrives.
// A transfer that stalls for 30 s fails. Main thread.
class NetworkHttpDownload final : public HttpDownload {
public:
    NetworkHttpDownload();
    std::unique_ptr<DownloadTask> start(const QUrl& url, Observer observer) override;

private:
    QNetworkAccessManager manager_;
};

}  // namespace cv

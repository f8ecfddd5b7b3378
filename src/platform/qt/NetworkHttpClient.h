#pragma once

#include "platform/HttpClient.h"

#include <QNetworkAccessManager>

namespace cv {

// HTTP over one QNetworkAccessManager shared by every request. A transfer that stalls for 10 s is aborted;
// replies are dropped unread and deleted when finished. Main thread.
class NetworkHttpClient final : public HttpClient {
public:
    NetworkHttpClient();
    void post(const QUrl& url, const HttpHeaders& headers, const QByteArray& body) override;

private:
    QNetworkAccessManager manager_;
};

}  // namespace cv

#pragma once

#include "platform/HttpFetch.h"

#include <QNetworkAccessManager>

namespace cv {

// GETs over one QNetworkAccessManager without a cache: always from the network, nothing kept; redirects are
// followed unless they lead from HTTPS to HTTP. An HTTP error status is an answer like any other; only a
// failure below HTTP (no connection, a timeout, a transfer cut short) is a transport error. Main thread.
class NetworkHttpFetch final : public HttpFetch {
public:
    NetworkHttpFetch();
    void get(const QUrl& url, const HttpHeaders& headers, std::chrono::milliseconds timeout,
             Answered answered) override;

private:
    QNetworkAccessManager manager_;
};

}  // namespace cv

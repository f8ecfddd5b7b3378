#pragma once

#include "platform/HttpFetch.h"

#include <QNetworkAccessManager>

namespace cv {

// GETs over one QNetworkAccessManager without a cache: always from the network, nothing kept; redirects are
// followed unless they lead from HTTPS to HTTP. An HTTP error status is an answer like any other; only a
// failure below HTTP (no connection, a transfer cut short, a broken limit) is a transport error. Main thread.
class NetworkHttpFetch final : public HttpFetch {
public:
    NetworkHttpFetch();
    void get(const QUrl& url, const HttpHeaders& headers, const TransferLimits& limits,
             Answered answered) override;

private:
    QNetworkAccessManager manager_;
};

}  // namespace cv

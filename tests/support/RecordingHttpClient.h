#pragma once

#include "platform/HttpClient.h"
#include "support/HeaderValue.h"

#include <QList>

namespace cv::testing {

// Records every request instead of sending it.
class RecordingHttpClient : public HttpClient {
public:
    struct Request {
        QUrl url;
        HttpHeaders headers;
        QByteArray body;

        QByteArray header(const QByteArray& name) const { return headerValue(headers, name); }
    };

    void post(const QUrl& url, const HttpHeaders& headers, const QByteArray& body) override {
        requests.append({url, headers, body});
    }

    QList<Request> requests;
};

}  // namespace cv::testing

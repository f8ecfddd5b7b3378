#pragma once

#include "support/HeaderValue.h"

#include <QByteArray>
#include <QHttpServer>
#include <QList>
#include <QUrl>

#include <chrono>

namespace cv::testing {

// An HTTP server on 127.0.0.1 at a free port that records every request and answers each with 200 "{}".
class LoopbackHttpServer {
public:
    struct Request {
        QByteArray method;  // e.g. "POST"
        QString path;
        HttpHeaders headers;
        QByteArray body;

        QByteArray header(const QByteArray& name) const { return headerValue(headers, name); }
    };

    LoopbackHttpServer();

    bool isListening() const { return port_ != 0; }
    QUrl url(const QString& path) const;
    const QList<Request>& requests() const { return requests_; }
    // Runs the event loop until `count` requests have arrived; false on timeout.
    bool waitForRequests(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    QHttpServer server_;
    quint16 port_ = 0;
    QList<Request> requests_;
};

}  // namespace cv::testing

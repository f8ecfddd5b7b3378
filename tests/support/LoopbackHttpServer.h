#pragma once

#include "support/HeaderValue.h"

#include <QByteArray>
#include <QHash>
#include <QHttpServer>
#include <QList>
#include <QUrl>

#include <chrono>

namespace cv::testing {

// An HTTP server on 127.0.0.1 at a free port (or the one given) that records every request and answers each
// with the answer set for its path, else the default answer (200 "{}" unless set).
class LoopbackHttpServer {
public:
    struct Answer {
        int status = 200;
        QByteArray body = QByteArrayLiteral("{}");
        HttpHeaders headers = {};  // besides Content-Type
    };

    struct Request {
        QByteArray method;  // e.g. "POST"
        QString path;
        HttpHeaders headers;
        QByteArray body;
        std::chrono::steady_clock::time_point received{};

        QByteArray header(const QByteArray& name) const { return headerValue(headers, name); }
    };

    explicit LoopbackHttpServer(quint16 port = 0);

    bool isListening() const { return port_ != 0; }
    QUrl url(const QString& path) const;
    const QList<Request>& requests() const { return requests_; }
    void setAnswer(const QString& path, Answer answer) { answers_.insert(path, std::move(answer)); }
    void setDefaultAnswer(Answer answer) { defaultAnswer_ = std::move(answer); }
    // Runs the event loop until `count` requests have arrived; false on timeout.
    bool waitForRequests(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    QHttpServer server_;
    quint16 port_ = 0;
    QList<Request> requests_;
    QHash<QString, Answer> answers_;
    Answer defaultAnswer_;
};

}  // namespace cv::testing

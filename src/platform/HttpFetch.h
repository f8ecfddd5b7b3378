#pragma once

#include "platform/HttpClient.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace cv {

// What one GET came back with: either the transport's failure, or the server's answer.
struct HttpAnswer {
    // Set when no answer came (no connection, a timeout, a broken transfer): the transport's own text.
    std::optional<QString> transportError;
    // The HTTP status; none when the answer was not an HTTP response.
    std::optional<int> status;
    QByteArray body;
    // False when no body data came at all; an empty body is still a body.
    bool hasBody = false;

    static HttpAnswer failed(QString error) { return {std::move(error), std::nullopt, {}, false}; }
    static HttpAnswer response(int status, QByteArray body) {
        return {std::nullopt, status, std::move(body), true};
    }
};

// One GET whose answer is reported: tried once, never retried, nothing read from or kept in a cache.
// Main thread: `answered` is called exactly once on the thread's event loop, never from inside get(), and
// not at all once the fetcher is destroyed.
class HttpFetch {
public:
    using Answered = std::function<void(const HttpAnswer&)>;

    virtual ~HttpFetch() = default;
    // `headers` are sent as given, on top of what the transport itself must send; a transfer that stalls
    // for `timeout` fails.
    virtual void get(const QUrl& url, const HttpHeaders& headers, std::chrono::milliseconds timeout,
                     Answered answered) = 0;
};

}  // namespace cv

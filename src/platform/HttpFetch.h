#pragma once

#include "platform/HttpClient.h"
#include "platform/TransferLimits.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace cv {

// What one GET came back with: either the transport's failure, or the server's answer.
struct HttpAnswer {
    // Set when no whole answer came (no connection, a broken transfer): the transport's own text; for a
    // limit that was broken, see `failure`.
    std::optional<QString> transportError;
    // The HTTP status; none when the answer was not an HTTP response.
    std::optional<int> status;
    QByteArray body;
    // False when no body data came at all; an empty body is still a body.
    bool hasBody = false;
    TransferFailure failure = TransferFailure::Transport;  // with transportError: why

    static HttpAnswer failed(QString error, TransferFailure failure = TransferFailure::Transport) {
        return {std::move(error), std::nullopt, {}, false, failure};
    }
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
    // `headers` are sent as given, on top of what the transport itself must send; a transfer that breaks
    // one of `limits` fails with that failure.
    virtual void get(const QUrl& url, const HttpHeaders& headers, const TransferLimits& limits,
                     Answered answered) = 0;
};

}  // namespace cv

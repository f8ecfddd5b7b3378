#include "platform/qt/NetworkHttpFetch.h"

#include "platform/qt/TransferWatch.h"
#include "util/Logging.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace cv {

namespace {

// Whether the reply's error only restates its HTTP status (4xx, 5xx), as opposed to a failure of the
// connection, the proxy or the protocol, which leaves the answer incomplete.
bool errorIsHttpStatus(QNetworkReply::NetworkError error) {
    const int code = int(error);
    const bool content =
        code >= QNetworkReply::ContentAccessDenied && code <= QNetworkReply::UnknownContentError;
    const bool server =
        code >= QNetworkReply::InternalServerError && code <= QNetworkReply::UnknownServerError;
    return error == QNetworkReply::NoError ||
           ((content || server) && error != QNetworkReply::ContentReSendError);
}

HttpAnswer answerOf(QNetworkReply& reply, const TransferWatch& watch, QByteArray body) {
    if (const auto failure = watch.failure()) {
        return HttpAnswer::failed(reply.errorString(), *failure);
    }
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && errorIsHttpStatus(reply.error())) {
        return HttpAnswer::response(status.toInt(), std::move(body));
    }
    if (reply.error() != QNetworkReply::NoError) {
        return HttpAnswer::failed(reply.errorString());
    }
    // Finished without an error but not over HTTP (another scheme): an answer without a status.
    return {std::nullopt, std::nullopt, std::move(body), true};
}

}  // namespace

NetworkHttpFetch::NetworkHttpFetch() {
    manager_.setAutoDeleteReplies(true);
    Q_ASSERT(manager_.cache() == nullptr);
}

void NetworkHttpFetch::get(const QUrl& url, const HttpHeaders& headers, const TransferLimits& limits,
                           Answered answered) {
    QNetworkRequest request(url);
    // The manager has no cache, so every GET goes to the network and nothing is kept. AlwaysNetwork is not
    // asked for: it would add Cache-Control and Pragma headers to the request, which carries ours only.
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }
    // The reply reports from the event loop, never from inside get(): QNetworkAccessManager starts every
    // transfer, a malformed URL's too, asynchronously.
    QNetworkReply* reply = manager_.get(request);
    auto* watch = new TransferWatch(reply, limits);
    auto body = std::make_shared<QByteArray>();
    QObject::connect(watch, &TransferWatch::bodyArrived, reply,
                     [body](const QByteArray& bytes) { body->append(bytes); });
    QObject::connect(
        reply, &QNetworkReply::finished, reply, [reply, watch, body, answered = std::move(answered)] {
            const HttpAnswer answer = answerOf(*reply, *watch, std::move(*body));
            qCDebug(lcUpdate, "GET %s: %s", qUtf8Printable(reply->url().toDisplayString()),
                    answer.transportError ? qUtf8Printable(*answer.transportError)
                                          : qUtf8Printable(QString::number(answer.status.value_or(0))));
            answered(answer);
        });
}

}  // namespace cv

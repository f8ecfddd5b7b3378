#include "platform/qt/NetworkHttpClient.h"

#include "util/Logging.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace cv {

namespace {

constexpr int transferTimeoutMSecs = 10'000;

}  // namespace

NetworkHttpClient::NetworkHttpClient() {
    manager_.setTransferTimeout(transferTimeoutMSecs);
    manager_.setAutoDeleteReplies(true);
}

void NetworkHttpClient::post(const QUrl& url, const HttpHeaders& headers, const QByteArray& body) {
    // No timeout of its own: a request's timeout would replace the manager's rather than cap it, and the
    // manager's 10 s is the one that is meant to apply.
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }
    QNetworkReply* reply = manager_.post(request, body);
    // Nothing is retried; a failure is only worth a line for whoever looks.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
        if (reply->error() != QNetworkReply::NoError) {
            qCWarning(lcTelemetry, "POST %s failed: %s", qUtf8Printable(reply->url().toDisplayString()),
                      qUtf8Printable(reply->errorString()));
        }
    });
}

}  // namespace cv

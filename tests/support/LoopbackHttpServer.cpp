#include "support/LoopbackHttpServer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QTest>

namespace cv::testing {

LoopbackHttpServer::LoopbackHttpServer() {
    server_.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        const char* method =
            QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()));
        requests_.append(
            {QByteArray(method).toUpper(), request.url().path(), request.headers(), request.body()});
        const Answer answer = answers_.value(request.url().path());
        responder.write(answer.body, QByteArrayLiteral("application/json"),
                        QHttpServerResponder::StatusCode(answer.status));
    });
    port_ = server_.listen(QHostAddress::LocalHost, 0);
}

QUrl LoopbackHttpServer::url(const QString& path) const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port_);
    url.setPath(path);
    return url;
}

bool LoopbackHttpServer::waitForRequests(qsizetype count, std::chrono::milliseconds timeout) {
    return QTest::qWaitFor([&] { return requests_.size() >= count; }, int(timeout.count()));
}

}  // namespace cv::testing

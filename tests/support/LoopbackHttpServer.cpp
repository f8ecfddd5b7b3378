#include "support/LoopbackHttpServer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QTest>

namespace cv::testing {

LoopbackHttpServer::LoopbackHttpServer(quint16 port) {
    server_.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        const char* method =
            QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()));
        requests_.append({QByteArray(method).toUpper(), request.url().path(), request.headers(),
                          request.body(), std::chrono::steady_clock::now()});
        const Answer answer = answers_.value(request.url().path(), defaultAnswer_);
        if (answer.headers.isEmpty()) {
            responder.write(answer.body, QByteArrayLiteral("application/json"),
                            QHttpServerResponder::StatusCode(answer.status));
            return;
        }
        responder.writeStatusLine(QHttpServerResponder::StatusCode(answer.status));
        responder.writeHeader("Content-Type", "application/json");
        responder.writeHeader("Content-Length", QByteArray::number(answer.body.size()));
        for (const auto& [name, value] : answer.headers) {
            responder.writeHeader(name, value);
        }
        responder.writeBody(answer.body);
    });
    port_ = server_.listen(QHostAddress::LocalHost, port);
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

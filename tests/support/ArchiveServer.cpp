#include "support/ArchiveServer.h"

#include <QTimer>

#include <memory>

namespace cv::testing {

ArchiveServer::ArchiveServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                request->append(socket->readAll());
                if (request->contains("\r\n\r\n")) {
                    request->clear();
                    answer(socket);
                }
            });
        }
    });
}

void ArchiveServer::serve(QByteArray body, Ending ending, int status, QByteArray contentType) {
    body_ = std::move(body);
    ending_ = ending;
    status_ = status;
    contentType_ = std::move(contentType);
}

QUrl ArchiveServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
}

void ArchiveServer::answer(QTcpSocket* socket) {
    ++requests_;
    if (ending_ == Ending::Silent) {
        return;
    }
    const QByteArray length =
        ending_ == Ending::Endless ? QByteArray() : "\r\nContent-Length: " + QByteArray::number(body_.size());
    socket->write("HTTP/1.1 " + QByteArray::number(status_) + " Whatever\r\nContent-Type: " + contentType_ +
                  length + "\r\nConnection: close\r\n\r\n");
    if (ending_ == Ending::Trickle) {
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [this, socket, sent] {
            if (*sent < body_.size()) {
                socket->write(body_.mid((*sent)++, 1));
            }
        });
        timer->start(100);
        return;
    }
    if (ending_ == Ending::Endless) {
        // More whenever what was written has mostly gone out, so that the client sets the pace.
        const auto more = [this, socket] {
            while (socket->bytesToWrite() < 4 * body_.size() &&
                   socket->state() == QAbstractSocket::ConnectedState) {
                socket->write(body_);
            }
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
        return;
    }
    const qsizetype half = ending_ == Ending::Whole ? body_.size() : body_.size() / 2;
    socket->write(body_.left(half));
    if (ending_ == Ending::HoldAfterHalf) {
        held_.append(socket);
        return;
    }
    socket->disconnectFromHost();
}

void ArchiveServer::release() {
    for (const QPointer<QTcpSocket>& socket : std::exchange(held_, {})) {
        if (socket) {
            socket->write(body_.mid(body_.size() / 2));
            socket->disconnectFromHost();
        }
    }
}

}  // namespace cv::testing

#include "app/SingleInstance.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>

#include <utility>

namespace cv {

namespace {

// A message is one short line; a peer that sends more without a line end is not one of ours.
constexpr qint64 longestMessage = 64;

}  // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)) {}

SingleInstance::~SingleInstance() {
    if (server_) {
        server_->close();  // removes the socket, so the next start is primary at once
    }
}

bool SingleInstance::isListening() const {
    return server_ && server_->isListening();
}

SingleInstance::Role SingleInstance::start() {
    // Listening first makes taking the name atomic: of two starts at once, one binds, the other finds it
    // taken.
    if (listen()) {
        return Role::Primary;
    }
    if (reachRunningInstance()) {
        return Role::Secondary;
    }
    // Taken but nobody answers: the socket of an instance that crashed.
    QLocalServer::removeServer(serverName_);
    listen();
    return Role::Primary;
}

bool SingleInstance::listen() {
    if (!server_) {
        server_ = new QLocalServer(this);
        // No socket options: with them the server binds elsewhere and renames over the name, which would
        // silently replace a running instance's socket instead of failing on it.
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    }
    if (server_->listen(serverName_)) {
        errorString_.clear();
        return true;
    }
    errorString_ = server_->errorString();
    return false;
}

bool SingleInstance::reachRunningInstance() {
    const QDeadlineTimer deadline(contactTimeout);
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        // Refused or gone: nobody listens. A time-out means an instance that is alive but too busy to take
        // the connection; taking its name over would make two.
        return socket.error() == QLocalSocket::SocketTimeoutError;
    }
    socket.write(reopenMessage);
    socket.waitForBytesWritten(int(deadline.remainingTime()));
    socket.disconnectFromServer();
    return true;
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessages(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        readMessages(socket);
    }
}

void SingleInstance::readMessages(QLocalSocket* socket) {
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(longestMessage + 1);
        if (!line.endsWith('\n')) {
            socket->abort();
            return;
        }
        if (line == reopenMessage) {
            Q_EMIT reopenRequested();
        }
    }
    if (socket->bytesAvailable() > longestMessage) {
        socket->abort();
    }
}

}  // namespace cv

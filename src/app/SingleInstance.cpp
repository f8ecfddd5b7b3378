#include "app/SingleInstance.h"

#include "util/Logging.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

#include <utility>

#include <cerrno>
#include <csignal>

namespace cv {

namespace {

// A message is one short line; a peer that sends more without a line end is not one of ours.
constexpr qint64 longestMessage = 64;
// How soon a secondary tries again when nobody listens yet: the primary listens right after taking the lock.
constexpr std::chrono::milliseconds retryInterval{10};

}  // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)) {}

SingleInstance::~SingleInstance() {
    if (server_) {
        server_->close();  // removes the socket, so the next start is primary at once
    }
    // Released only now: a start that takes the lock next must not have its new socket removed by the close.
    lock_.reset();
}

QString SingleInstance::lockFilePath(const QString& serverName) {
    // QLocalServer puts a bare name in the temporary folder.
    const QString socketPath = serverName.contains(u'/') ? serverName : QDir::temp().filePath(serverName);
    return socketPath + QStringLiteral(".lock");
}

bool SingleInstance::isListening() const {
    return server_ && server_->isListening();
}

SingleInstance::Role SingleInstance::start() {
    lock_ = std::make_unique<QLockFile>(lockFilePath(serverName_));
    // The primary holds the lock for days: only a holder that is gone makes it stale, never its age.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        // Ours: a socket on the name can only be one a crashed instance left behind.
        QLocalServer::removeServer(serverName_);
    } else if (lock_->error() == QLockFile::LockFailedError) {
        instanceRunning_ = true;
        beginContact();
        return Role::Secondary;
    } else {
        qCWarning(lcApp, "cannot create the instance lock %s; starting without it",
                  qUtf8Printable(lockFilePath(serverName_)));
    }
    if (!listen()) {
        qCWarning(lcApp, "cannot listen on %s, so later starts will not reach this one: %s",
                  qUtf8Printable(serverName_), qUtf8Printable(errorString_));
    }
    return Role::Primary;
}

void SingleInstance::tell(const char* message) {
    message_ = message;
    instanceRunning_ = lockHeldByLiveProcess();
    if (!instanceRunning_) {
        QTimer::singleShot(0, this, [this] { endContact(false); });
        return;
    }
    beginContact();
}

bool SingleInstance::lockHeldByLiveProcess() const {
    // Read, never taken: a teller holding the lock even for a moment would turn a resident starting at that
    // instant into a secondary with nobody to tell.
    const QLockFile lock(lockFilePath(serverName_));
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application) || pid <= 0) {
        return false;
    }
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

void SingleInstance::beginContact() {
    QTimer::singleShot(0, this, &SingleInstance::contactRunningInstance);
    QTimer::singleShot(contactTimeout, this, [this] {
        if (!contactOver_) {
            qCWarning(lcApp, "cannot reach the running instance on %s within %lld ms",
                      qUtf8Printable(serverName_), qlonglong(contactTimeout.count()));
            endContact(false);
        }
    });
}

bool SingleInstance::listen() {
    server_ = new QLocalServer(this);
    // No socket options: with them the server binds elsewhere and renames over the name, which would silently
    // replace a running instance's socket instead of failing on it.
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    if (server_->listen(serverName_)) {
        errorString_.clear();
        return true;
    }
    errorString_ = server_->errorString();
    return false;
}

void SingleInstance::contactRunningInstance() {
    if (contactOver_) {
        return;
    }
    auto* socket = new QLocalSocket(this);
    connect(socket, &QLocalSocket::connected, socket, [this, socket] { socket->write(message_); });
    connect(socket, &QLocalSocket::bytesWritten, this, [this, socket] {
        if (socket->bytesToWrite() == 0 && !contactOver_) {
            socket->disconnectFromServer();
            endContact(true);
        }
    });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::errorOccurred, this, [this, socket](QLocalSocket::LocalSocketError error) {
        socket->deleteLater();
        if (contactOver_) {
            return;
        }
        // Nobody listens yet: the instance holding the lock may be a moment from listening. Tried again until
        // the contact times out.
        if (error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError) {
            QTimer::singleShot(retryInterval, this, &SingleInstance::contactRunningInstance);
            return;
        }
        qCWarning(lcApp, "cannot reach the running instance on %s: %s", qUtf8Printable(serverName_),
                  qUtf8Printable(socket->errorString()));
        endContact(false);
    });
    socket->connectToServer(serverName_);
}

void SingleInstance::endContact(bool told) {
    contactOver_ = true;
    Q_EMIT contactEnded(told);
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
        } else if (line == toggleMessage) {
            Q_EMIT toggleRequested();
        }
    }
    if (socket->bytesAvailable() > longestMessage) {
        socket->abort();
    }
}

}  // namespace cv

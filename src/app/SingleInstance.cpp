#include "app/SingleInstance.h"

#include "util/Logging.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <utility>

namespace cv {

namespace {

// A message is one short line; a peer that sends more without a line end is not one of ours.
constexpr qint64 longestMessage = 64;
// How soon a secondary tries again when nobody listens yet: the primary listens right after taking the lock.
constexpr std::chrono::milliseconds retryInterval{10};

}  // namespace

SingleInstance::SingleInstance(QString serverName, std::unique_ptr<InstanceLock> lock, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)), lock_(std::move(lock)) {}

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
    switch (lock_->take()) {
        case InstanceLock::Take::HeldElsewhere:
            instanceRunning_ = true;
            beginContact();
            return Role::Secondary;
        case InstanceLock::Take::Unavailable:
            qCWarning(lcApp, "cannot create the instance lock %s; starting without it",
                      qUtf8Printable(lockFilePath(serverName_)));
            break;
        case InstanceLock::Take::Taken:
            break;
    }
    if (instanceListens()) {
        qCInfo(lcApp,
               "the instance lock %s was free, yet an instance listens on %s: it stays the running one",
               qUtf8Printable(lockFilePath(serverName_)), qUtf8Printable(serverName_));
        lock_.reset();
        instanceRunning_ = true;
        beginContact();
        return Role::Secondary;
    }
    // Nobody answers on a socket at the name: a crashed instance left it.
    QLocalServer::removeServer(serverName_);
    if (!listen()) {
        qCWarning(lcApp, "cannot listen on %s, so later starts will not reach this one: %s",
                  qUtf8Printable(serverName_), qUtf8Printable(errorString_));
    }
    return Role::Primary;
}

void SingleInstance::tell(const char* message) {
    message_ = message;
    // The lock is asked, never taken: a teller holding it even for a moment would turn a resident starting
    // at that instant into a secondary with nobody to tell.
    instanceRunning_ = lock_->isHeld() || instanceListens();
    if (!instanceRunning_) {
        QTimer::singleShot(0, this, [this] { endContact(false); });
        return;
    }
    beginContact();
}

bool SingleInstance::instanceListens() const {
    // A local socket connects, or fails, inside connectToServer: nothing is waited for.
    QLocalSocket probe;
    probe.connectToServer(serverName_);
    const bool listens = probe.state() != QLocalSocket::UnconnectedState;
    probe.abort();
    return listens;
}

void SingleInstance::beginContact() {
    QTimer::singleShot(0, this, &SingleInstance::contactRunningInstance);
    // Precise: Qt would make a timer of two seconds or more a coarse one, which may fire 5% early.
    QTimer::singleShot(contactTimeout, Qt::PreciseTimer, this, [this] {
        if (!contactOver_) {
            qCWarning(lcApp, "the running instance on %s does not answer (no reply within %lld ms)",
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
    // Handed to the kernel at once: a contact that times out (the instance stopped, this process starved of
    // time) still leaves its message queued for the instance to read when it wakes.
    connect(socket, &QLocalSocket::connected, socket, [this, socket] {
        socket->write(message_);
        socket->flush();
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readAnswer(socket); });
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

void SingleInstance::readAnswer(QLocalSocket* socket) {
    if (contactOver_ || !socket->canReadLine()) {
        return;
    }
    const bool answered = socket->readLine(longestMessage + 1) == answer;
    if (!answered) {
        qCWarning(lcApp, "the running instance on %s answered something else", qUtf8Printable(serverName_));
    }
    socket->disconnectFromServer();
    endContact(answered);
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
        if (line != reopenMessage && line != toggleMessage) {
            continue;
        }
        // Answered before it is acted on: the answer says the event loop runs, whatever the handling takes.
        socket->write(answer);
        socket->flush();
        if (line == reopenMessage) {
            Q_EMIT reopenRequested();
        } else {
            Q_EMIT toggleRequested();
        }
    }
    if (socket->bytesAvailable() > longestMessage) {
        socket->abort();
    }
}

}  // namespace cv

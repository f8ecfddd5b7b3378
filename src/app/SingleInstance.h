#pragma once

#include "platform/InstanceLock.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace cv {

// Keeps one resident instance per user session. The resident instance holds the instance lock (a kernel
// lock, see InstanceLock: a crashed instance never leaves it taken) for its whole run and listens on a local
// socket beside the lock's file. A start is the primary when it takes the lock and no instance answers on the
// socket: it replaces whatever socket a crashed instance left and listens. Of several starts at the same
// instant exactly one takes the lock; the socket is asked as well because the lock's file can be removed by
// hand, which gives the next start the lock of a new file while the running instance still listens, and that
// one must stay the only instance. A start that finds the lock held, or an instance listening, is secondary:
// it tells the running instance to reopen from the event loop, reports with contactEnded(), and should then
// exit. A process that is no instance (the command line) can tell() the running one something without ever
// taking the lock. Every message is answered by the running instance once its event loop has read it, before
// it acts on it: only an answer counts as told, so a stopped instance, or one whose main thread is stuck, is
// not. Nothing here waits on another process. Main thread.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        Primary,    // this process is the resident instance
        Secondary,  // another instance runs; it is told to reopen, then this process exits
    };

    // What a secondary spends on reaching the running instance (which may hold the lock without listening
    // yet) and hearing its answer, so a start never lingers on a stuck one. Two seconds: a loaded machine can
    // keep the running instance from its event loop for a good part of a second, and an instance that
    // answers late was told all the same.
    static constexpr std::chrono::milliseconds contactTimeout{2000};
    // Sent by a later start, answered with reopenRequested().
    static constexpr char reopenMessage[] = "reopen\n";
    // Sent by the command line's toggle, answered with toggleRequested().
    static constexpr char toggleMessage[] = "toggle\n";
    // The running instance's answer to each message it read.
    static constexpr char answer[] = "ok\n";

    // `serverName`: a name for QLocalServer, or a socket path; unique per user and display. `lock`: the
    // instance lock of that name (its file at lockFilePath(serverName)).
    SingleInstance(QString serverName, std::unique_ptr<InstanceLock> lock, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Decides this process's role at once; call once. A primary that cannot listen (no place for the socket)
    // still runs, only without being reachable: see isListening(). A secondary's contact with the running
    // instance starts once the event loop runs.
    Role start();
    bool isListening() const;
    QString errorString() const { return errorString_; }

    // Instead of start(): sends `message` (one of the messages above) to the running instance, reporting with
    // contactEnded() from the event loop. Told false at once when nobody holds the lock and no instance
    // listens; otherwise tried until contactTimeout, as a secondary does.
    void tell(const char* message);
    // Whether an instance held the lock or listened when the contact began.
    bool instanceRunning() const { return instanceRunning_; }

    // The lock file of a server name: beside the socket.
    static QString lockFilePath(const QString& serverName);

Q_SIGNALS:
    // Another start of the program asked the resident instance to show itself.
    void reopenRequested();
    // The command line asked the resident instance to open its panel, or close it when it is open.
    void toggleRequested();
    // A secondary's contact is over: `told` says whether the running instance answered the message within
    // contactTimeout (why not is logged). Emitted once, from the event loop, never inside start().
    void contactEnded(bool told);

private:
    bool listen();
    // Whether an instance listens on the socket: it takes a connection at once (or its queue of them is
    // full).
    bool instanceListens() const;
    void beginContact();
    void contactRunningInstance();
    void endContact(bool told);
    void acceptConnections();
    void readMessages(QLocalSocket* socket);
    void readAnswer(QLocalSocket* socket);

    QString serverName_;
    std::unique_ptr<InstanceLock> lock_;
    QLocalServer* server_ = nullptr;
    QString errorString_;
    const char* message_ = reopenMessage;
    bool instanceRunning_ = false;
    bool contactOver_ = false;
};

}  // namespace cv

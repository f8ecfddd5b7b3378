#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace cv {

// Keeps one resident instance per user session. The resident instance holds a lock file beside its local
// socket for its whole run. A start that takes the lock is the primary: it replaces whatever socket a crashed
// instance left and listens. (A crashed instance's lock names a process that is gone, so it counts as free;
// of several starts at the same instant exactly one takes it.) A start that finds the lock held is secondary:
// it tells the running instance to reopen from the event loop, reports with contactEnded(), and should then
// exit. A process that is no instance (the command line) can tell() the running one something without ever
// taking the lock. Nothing here waits on another process. Main thread.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        Primary,    // this process is the resident instance
        Secondary,  // another instance runs; it is told to reopen, then this process exits
    };

    // What a secondary spends on reaching the running instance (which may hold the lock without listening
    // yet), so a start never lingers on a stuck one.
    static constexpr std::chrono::milliseconds contactTimeout{500};
    // Sent by a later start, answered with reopenRequested().
    static constexpr char reopenMessage[] = "reopen\n";
    // Sent by the command line's toggle, answered with toggleRequested().
    static constexpr char toggleMessage[] = "toggle\n";

    // `serverName`: a name for QLocalServer, or a socket path; unique per user and display.
    explicit SingleInstance(QString serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Decides this process's role at once; call once. A primary that cannot listen (no place for the socket)
    // still runs, only without being reachable: see isListening(). A secondary's contact with the running
    // instance starts once the event loop runs.
    Role start();
    bool isListening() const;
    QString errorString() const { return errorString_; }

    // Instead of start(): sends `message` (one of the messages above) to the running instance, reporting with
    // contactEnded() from the event loop. Told false at once when no live process holds the lock; one that
    // holds it is tried until contactTimeout, as a secondary does.
    void tell(const char* message);
    // Whether a live process held the lock when the contact began.
    bool instanceRunning() const { return instanceRunning_; }

    // The lock file of a server name: beside the socket.
    static QString lockFilePath(const QString& serverName);

Q_SIGNALS:
    // Another start of the program asked the resident instance to show itself.
    void reopenRequested();
    // The command line asked the resident instance to open its panel, or close it when it is open.
    void toggleRequested();
    // A secondary's contact is over: `told` says whether the running instance got the reopen message. Emitted
    // once, from the event loop, never inside start().
    void contactEnded(bool told);

private:
    bool listen();
    bool lockHeldByLiveProcess() const;
    void beginContact();
    void contactRunningInstance();
    void endContact(bool told);
    void acceptConnections();
    void readMessages(QLocalSocket* socket);

    QString serverName_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
    QString errorString_;
    const char* message_ = reopenMessage;
    bool instanceRunning_ = false;
    bool contactOver_ = false;
};

}  // namespace cv

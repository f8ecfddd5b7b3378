#pragma once

#include <QObject>
#include <QString>

#include <chrono>

class QLocalServer;
class QLocalSocket;

namespace cv {

// Keeps one resident instance per user session. The first start takes a local server name; a later start
// finds it taken, tells the running instance to reopen, and learns that it should exit. A name left behind by
// a crashed instance (nobody answers on it) is taken over. Main thread.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        Primary,    // this process is the resident instance
        Secondary,  // another instance runs and was told to reopen: exit
    };

    // What start() may spend on reaching a running instance, so a start never hangs on a stuck one.
    static constexpr std::chrono::milliseconds contactTimeout{500};
    // The one message: sent by a later start, answered with reopenRequested().
    static constexpr char reopenMessage[] = "reopen\n";

    // `serverName`: a name for QLocalServer, or a socket path; unique per user and display.
    explicit SingleInstance(QString serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Decides this process's role; call once, before the event loop runs. A primary that cannot listen (no
    // place for the socket) still runs, only without being reachable: see isListening().
    Role start();
    bool isListening() const;
    QString errorString() const { return errorString_; }

Q_SIGNALS:
    // Another start of the program asked the resident instance to show itself.
    void reopenRequested();

private:
    bool listen();
    // Tells the instance on the name to reopen; false when nobody listens there.
    bool reachRunningInstance();
    void acceptConnections();
    void readMessages(QLocalSocket* socket);

    QString serverName_;
    QLocalServer* server_ = nullptr;
    QString errorString_;
};

}  // namespace cv

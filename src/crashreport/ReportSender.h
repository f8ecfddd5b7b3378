#pragma once

#include "crashreport/CrashRecordFolder.h"
#include "crashreport/Dsn.h"
#include "crashreport/RateLimit.h"
#include "crashreport/ReportSpool.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QLockFile>
#include <QObject>
#include <QPointer>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace cv::crashreport {

// The transport, on the client's own thread: every report is stored in the spool before it is sent, sent
// one at a time as an envelope to the service, and removed once the service accepted it (2xx) or refused it
// for good (another 4xx). It keeps to the pauses the service asks for (429, rate limits) across runs; what
// could not be sent waits for the next start. Two processes of ours never send the same folder at once.
class ReportSender : public QObject {
    Q_OBJECT

public:
    using EventFilter = std::function<QJsonObject(QJsonObject)>;

    ReportSender(Dsn dsn, ReportSpool spool, CrashRecordFolder crashes, RunFacts currentFacts,
                 EventFilter filter);
    ~ReportSender() override;

    // Each of these runs on the sender's thread (call them through a queued invocation).
    // Passes the event through the filter and stores it, then sends what is waiting.
    void submit(QJsonObject event);
    // Turns the crash records of ended runs into reports.
    void collectCrashes();
    void sendPending();
    // Sends what is waiting until `deadline`, then ends the thread (at once when nothing can be sent).
    void finish(QDeadlineTimer deadline);

    static QString clientName();

private:
    bool storeFiltered(QJsonObject event);
    void sendNext();
    void onReplied(const QString& name);
    void stopIfFinishing();
    void endThread();

    Dsn dsn_;
    ReportSpool spool_;
    CrashRecordFolder crashes_;
    RunFacts currentFacts_;
    EventFilter filter_;
    SendingPause pause_;
    QLockFile sendingLock_;
    QNetworkAccessManager* network_ = nullptr;  // made on the sender's thread
    QPointer<QNetworkReply> reply_;
    QTimer* retry_ = nullptr;
    QTimer* deadlineTimer_ = nullptr;
    bool finishing_ = false;
    bool failed_ = false;  // the last attempt could not reach the service: wait for the next report or start
    QDeadlineTimer deadline_;
};

}  // namespace cv::crashreport

#pragma once

#include "platform/SystemInfo.h"
#include "telemetry/CrashReporting.h"

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace cv::crashreport {

// What the client is started with.
struct CrashReportOptions {
    QString dsn;  // the service key; empty or invalid: the client does nothing
    QString release;
    QString environment;
    bool appHangTracking = true;
    std::chrono::milliseconds appHangTimeout{2000};
    // Runs on every event before it is stored or sent (any thread); may change it, never drops it.
    std::function<QJsonObject(QJsonObject)> beforeSend;
};

// The program's crash and hang report client. `start` installs the crash handlers and the hang watchdog,
// writes this run's facts (release, system, loaded modules) beside the crash records, turns the crash records
// of earlier runs into reports, and starts the transport on a thread of its own. Every report is stored on
// disk before it is sent, so nothing on the main thread waits for the network: `flush` only asks for what is
// waiting to be sent. The program calls `finishSending` after its event loop has returned, which gives the
// transport a last bounded chance. The client is never shut down: once started, crashes and hangs are
// recorded until the process ends. No user and no personal data is ever set; `scrubEvent` runs on every
// event. Main thread.
class CrashReportClient final : public CrashReporting {
public:
    // `stateDirectory` is $XDG_STATE_HOME (reports live in its cindervault/ folder); `homeDirectory` is what
    // reports must not reveal.
    CrashReportClient(const SystemInfo& system, QString dsn, QString stateDirectory, QString homeDirectory);
    ~CrashReportClient() override;

    // Starts with the program's settings (idempotent: a later start asks only for what is waiting to be
    // sent).
    void start() override;
    void start(const CrashReportOptions& options);
    // Asks the transport to send what is waiting and returns at once; see finishSending for the wait.
    void flush(std::chrono::milliseconds timeout) override;
    void captureError(const CapturedError& error, const QVariantMap& extras) override;
    // The end-of-run wait: after the event loop has returned, lets the transport send what is waiting for at
    // most `timeout`, then stops it. The main thread waits only for the client's own thread, whose network
    // wait is cut at the deadline.
    void finishSending(std::chrono::milliseconds timeout);

    bool isStarted() const { return running_ != nullptr; }
    // The settings `start()` uses.
    CrashReportOptions productOptions() const;

private:
    struct Running;

    const SystemInfo& system_;
    const QString dsn_;
    const QString stateDirectory_;
    const QString homeDirectory_;
    bool refusedDsnLogged_ = false;
    std::unique_ptr<Running> running_;
};

}  // namespace cv::crashreport

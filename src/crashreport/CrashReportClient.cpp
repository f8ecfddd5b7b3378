#include "crashreport/CrashReportClient.h"

#include "crashreport/CrashHandler.h"
#include "crashreport/CrashRecordFolder.h"
#include "crashreport/EventScrubber.h"
#include "crashreport/HangWatchdog.h"
#include "crashreport/LoadedModules.h"
#include "crashreport/ReportEvents.h"
#include "crashreport/ReportSender.h"
#include "crashreport/ReportSpool.h"
#include "telemetry/SystemFacts.h"
#include "util/Logging.h"

#include <QThread>
#include <QUuid>

namespace cv::crashreport {

namespace {

// How long the end-of-run wait gives the transport thread beyond its own deadline to wind down.
constexpr std::chrono::milliseconds windDown{500};

RunFacts runFacts(const SystemInfo& system, const CrashReportOptions& options) {
    const QJsonObject os{{QStringLiteral("name"), QStringLiteral("Linux")},
                         {QStringLiteral("version"), osVersionString(system)}};
    const QJsonObject device{{QStringLiteral("model"), hardwareModel(system)}};
    const QJsonObject app{{QStringLiteral("app_version"), currentAppVersion(system)},
                          {QStringLiteral("app_build"), currentBuildNumber(system)}};
    return {options.release, options.environment,
            QJsonObject{
                {QStringLiteral("os"), os}, {QStringLiteral("device"), device}, {QStringLiteral("app"), app}},
            loadedModuleImages()};
}

}  // namespace

struct CrashReportClient::Running {
    RunFacts facts;
    QThread thread;
    ReportSender* sender = nullptr;  // lives on `thread`, deleted there when it ends
    std::unique_ptr<HangWatchdog> watchdog;

    // Runs `work` on the sender's thread; nothing once the transport has stopped.
    template <typename Work>
    void onSender(Work&& work) {
        if (sender != nullptr) {
            QMetaObject::invokeMethod(sender, std::forward<Work>(work), Qt::QueuedConnection);
        }
    }
};

CrashReportClient::CrashReportClient(const SystemInfo& system, QString dsn, QString stateDirectory,
                                     QString homeDirectory)
    : system_(system)
    , dsn_(std::move(dsn))
    , stateDirectory_(std::move(stateDirectory))
    , homeDirectory_(std::move(homeDirectory)) {}

CrashReportClient::~CrashReportClient() {
    finishSending(std::chrono::milliseconds(0));
}

CrashReportOptions CrashReportClient::productOptions() const {
    CrashReportOptions options;
    options.dsn = dsn_;
    options.release = QStringLiteral("cindervault@") + currentAppVersion(system_) + QLatin1Char('+') +
                      currentBuildNumber(system_);
    options.environment = QStringLiteral("production");
    options.appHangTracking = true;
    options.appHangTimeout = std::chrono::milliseconds(2000);
    const QString home = homeDirectory_;
    options.beforeSend = [home](QJsonObject event) { return scrubEvent(std::move(event), home); };
    return options;
}

void CrashReportClient::start() {
    start(productOptions());
}

void CrashReportClient::start(const CrashReportOptions& options) {
    if (running_) {
        running_->onSender([sender = running_->sender] { sender->sendPending(); });
        return;
    }
    const std::optional<Dsn> dsn = parseDsn(options.dsn);
    if (!dsn) {
        if (!refusedDsnLogged_) {
            qCWarning(
                lcCrashReport, "crash reports are off: %s",
                options.dsn.isEmpty() ? "this build has no service key" : "the service key is not valid");
            refusedDsnLogged_ = true;
        }
        return;
    }
    const QString folder = stateDirectory_ + QStringLiteral("/cindervault");
    auto running = std::make_unique<Running>();
    running->facts = runFacts(system_, options);
    CrashRecordFolder crashes(folder + QStringLiteral("/crashes"));
    if (const auto recordPath =
            crashes.beginRun(QUuid::createUuid().toString(QUuid::Id128), running->facts)) {
        CrashHandler::install(*recordPath);
    }
    ReportSender::EventFilter filter = options.beforeSend;
    if (!filter) {
        filter = [](QJsonObject event) { return event; };
    }
    running->sender = new ReportSender(*dsn, ReportSpool(folder + QStringLiteral("/crash-reports"), {}),
                                       crashes, running->facts, filter);
    running->sender->moveToThread(&running->thread);
    QObject::connect(&running->thread, &QThread::finished, running->sender, &QObject::deleteLater,
                     Qt::DirectConnection);
    running->thread.setObjectName(QStringLiteral("crash reports"));
    running->thread.start();
    running->onSender([sender = running->sender] {
        sender->collectCrashes();
        sender->sendPending();
    });
    if (options.appHangTracking) {
        const RunFacts facts = running->facts;
        ReportSender* sender = running->sender;
        const std::chrono::milliseconds timeout = options.appHangTimeout;
        running->watchdog =
            std::make_unique<HangWatchdog>(timeout, [facts, sender, timeout](const QList<quint64>& frames) {
                QJsonObject event = appHangEvent(facts, frames, timeout, QDateTime::currentDateTimeUtc());
                QMetaObject::invokeMethod(
                    sender, [sender, event] { sender->submit(event); }, Qt::QueuedConnection);
            });
    }
    running_ = std::move(running);
}

void CrashReportClient::flush(std::chrono::milliseconds) {
    if (running_) {
        running_->onSender([sender = running_->sender] { sender->sendPending(); });
    }
}

void CrashReportClient::captureError(const CapturedError& error, const QVariantMap& extras) {
    if (!running_) {
        return;
    }
    QJsonObject event = handledErrorEvent(running_->facts, error, extras, QDateTime::currentDateTimeUtc());
    running_->onSender([sender = running_->sender, event] { sender->submit(event); });
}

void CrashReportClient::finishSending(std::chrono::milliseconds timeout) {
    if (!running_ || running_->sender == nullptr) {
        return;
    }
    running_->watchdog.reset();  // the loop has ended: nothing is left to watch
    const QDeadlineTimer deadline(timeout);
    running_->onSender([sender = running_->sender, deadline] { sender->finish(deadline); });
    running_->sender = nullptr;  // deleted on its thread as that ends
    if (!running_->thread.wait(QDeadlineTimer(timeout + windDown))) {
        // Never destroy a running thread: leave it to the end of the process.
        qCWarning(lcCrashReport, "the crash report transport did not stop in time");
        (void)running_.release();
    }
}

}  // namespace cv::crashreport

#include "update/UpdateCheckService.h"

#include "settings/PreferenceKeys.h"
#include "telemetry/SystemFacts.h"
#include "telemetry/UsageEvents.h"
#include "update/UpdateCheckEvaluation.h"
#include "util/Logging.h"

#include <QPointer>

namespace cv {

UpdateCheckService::UpdateCheckService(Collaborators collaborators, std::optional<QUrl> manifestUrl,
                                       QObject* parent)
    : QObject(parent), services_(collaborators), manifestUrl_(std::move(manifestUrl)) {
    qRegisterMetaType<UpdateCheckResult>();
}

void UpdateCheckService::checkForUpdates(Completion completion) {
    if (!manifestUrl_) {
        complete(
            std::move(completion),
            UpdateCheckError::network(QStringLiteral("This build of Cindervault has no update server.")));
        return;
    }
    const QString runningVersion = currentAppVersion(services_.system);
    const HttpHeaders headers{{QByteArrayLiteral("User-Agent"),
                               QStringLiteral("Cindervault/%1 (Linux)").arg(runningVersion).toUtf8()}};
    const QPointer<UpdateCheckService> self(this);
    services_.http.get(*manifestUrl_, headers, manifestTransferLimits,
                       [self, runningVersion, completion = std::move(completion)](const HttpAnswer& answer) {
                           if (self) {
                               self->complete(completion, evaluateUpdateAnswer(answer, runningVersion));
                           }
                       });
}

void UpdateCheckService::complete(Completion completion, UpdateCheckOutcome outcome) {
    if (const UpdateCheckError* error = outcome.error()) {
        qCWarning(lcUpdate, "the update check failed: %s", qUtf8Printable(error->description()));
    } else {
        qCDebug(lcUpdate, "the update check found version %s (%s)",
                qUtf8Printable(outcome.result()->latestVersion),
                outcome.result()->isNewer ? "newer" : "not newer");
    }
    // Always through the event loop, so that no caller sees its completion before checkForUpdates returns;
    // dropped with the service.
    QMetaObject::invokeMethod(
        this, [completion = std::move(completion), outcome = std::move(outcome)] { completion(outcome); },
        Qt::QueuedConnection);
}

void UpdateCheckService::checkForUpdatesIfDue() {
    if (!automaticCheckIsDue()) {
        return;
    }
    const QPointer<UpdateCheckService> self(this);
    checkForUpdates([self](const UpdateCheckOutcome& outcome) {
        if (self) {
            self->finishAutomaticCheck(outcome);
        }
    });
}

bool UpdateCheckService::automaticCheckIsDue() const {
    if (!manifestUrl_) {
        qCDebug(lcUpdate, "no automatic update check: this build has no update server");
        return false;
    }
    if (!services_.preferences.autoUpdateCheck()) {
        qCDebug(lcUpdate, "no automatic update check: turned off");
        return false;
    }
    const std::optional<QDateTime> last = services_.preferences.lastUpdateCheckDate();
    if (!last) {
        return true;
    }
    const std::chrono::milliseconds elapsed(last->msecsTo(services_.clock.now()));
    if (elapsed < automaticCheckInterval) {
        qCDebug(lcUpdate, "no automatic update check: the last one was at %s",
                qUtf8Printable(last->toString(Qt::ISODate)));
        return false;
    }
    return true;
}

void UpdateCheckService::finishAutomaticCheck(const UpdateCheckOutcome& outcome) {
    // A failed check counts as the day's check too.
    services_.preferences.writeObject(PreferenceKeys::lastUpdateCheckDate, services_.clock.now());
    if (const UpdateCheckResult* result = outcome.result()) {
        if (result->isNewer) {
            Q_EMIT updateAvailable(*result);
            services_.analytics.track(
                UsageEvents::updateAvailable,
                UsageEvents::updateProperties(currentAppVersion(services_.system), result->latestVersion));
        }
        return;
    }
    if (services_.analytics.isStarted()) {
        const UpdateCheckError& error = *outcome.error();
        services_.crashReporting.captureError(
            {error.typeName(), error.description()},
            {{QStringLiteral("source"), QStringLiteral("auto_update_check")}});
    }
}

}  // namespace cv

#include "update/SelfUpdater.h"

#include "update/TransferFailureText.h"
#include "update/UpdaterScript.h"
#include "util/Logging.h"
#include "util/Threads.h"

#include <QFile>
#include <QPointer>

#include <algorithm>

namespace cv {

namespace {

// The archive endings the unpacker reads, longest first; anything else is saved under the plain one.
const QStringList archiveEndings = {QStringLiteral("tar.gz"),  QStringLiteral("tar.xz"),
                                    QStringLiteral("tar.bz2"), QStringLiteral("tgz"),
                                    QStringLiteral("txz"),     QStringLiteral("tar")};

// Moves the delivered file to `savedPath`, replacing an earlier one; the move's error text on failure.
std::optional<QString> saveDelivered(const QString& delivered, const QString& savedPath) {
    QFile::remove(savedPath);
    QFile file(delivered);
    if (file.rename(savedPath)) {
        return std::nullopt;
    }
    const QString error = file.errorString();
    QFile::remove(delivered);
    return error;
}

}  // namespace

SelfUpdater::SelfUpdater(HttpDownload& download, const RunningInstall& running,
                         std::shared_ptr<const UpdateInstaller> installer, std::function<void()> quit,
                         QObject* parent)
    : QObject(parent)
    , download_(download)
    , running_(running)
    , installer_(std::move(installer))
    , quit_(std::move(quit)) {}

SelfUpdater::~SelfUpdater() {
    task_.reset();
    removeWorkFolder();
}

QString SelfUpdater::savedArchivePath(const QString& tempFolder, const QUrl& url) {
    const QString name = url.fileName().toLower();
    QString ending = archiveEndings.last();
    for (const QString& candidate : archiveEndings) {
        if (name.endsWith(QLatin1Char('.') + candidate)) {
            ending = candidate;
            break;
        }
    }
    return tempFolder + QStringLiteral("/Cindervault-update.") + ending;
}

void SelfUpdater::downloadAndInstall(const QUrl& url, std::optional<qint64> statedSize) {
    if (state_.kind() == State::Kind::Downloading || state_.kind() == State::Kind::Installing) {
        return;
    }
    if (const auto refusal = installer_->refusal(running_.locate())) {
        qCWarning(lcUpdate, "not updating: %s", qUtf8Printable(*refusal));
        setState(State::failed(*refusal));
        return;
    }
    QString error;
    const std::optional<QString> folder = installer_->workFolders().make(&error);
    if (!folder) {
        fail(QStringLiteral("Failed to save download: ") + error);
        return;
    }
    workFolder_ = *folder;
    TransferLimits limits = downloadLimits;
    if (statedSize && *statedSize > 0) {
        limits.maxBytes = std::min(limits.maxBytes, *statedSize);
    }
    setState(State::downloading(0.0));
    const QString savedPath = savedArchivePath(workFolder_, url);
    QPointer<SelfUpdater> guard(this);
    task_ = download_.start(url, workFolder_, limits,
                            {[guard](double fraction) {
                                 if (guard && guard->task_) {
                                     guard->setState(State::downloading(fraction));
                                 }
                             },
                             [guard, savedPath, limits](const DownloadOutcome& outcome) {
                                 if (guard) {
                                     guard->finishDownload(outcome, savedPath, limits);
                                 }
                             }});
}

void SelfUpdater::cancelDownload() {
    task_.reset();  // aborts the transfer; it reports nothing more
    if (state_.kind() != State::Kind::Installing) {
        removeWorkFolder();
    }
    setState(State::idle());
}

void SelfUpdater::removeLeftovers() const {
    const InstallLocation location = running_.locate();
    runInBackground([installer = installer_, location] {
        installer->workFolders().removeLeftovers();
        if (location.updatable()) {
            removeLeftoverCopies(location.folder);
        }
    });
}

void SelfUpdater::finishDownload(const DownloadOutcome& outcome, const QString& savedPath,
                                 const TransferLimits& limits) {
    task_.reset();  // the download allows this from inside its report
    switch (outcome.kind) {
        case DownloadOutcome::Kind::Cancelled:
            removeWorkFolder();
            setState(State::idle());
            return;
        case DownloadOutcome::Kind::Failed:
            qCWarning(lcUpdate, "the download failed: %s", qUtf8Printable(outcome.error));
            fail(transferFailureText(QStringLiteral("The download"), outcome.failure, limits, outcome.error));
            return;
        case DownloadOutcome::Kind::Delivered:
            break;
    }
    if (outcome.file.isEmpty()) {
        fail(QStringLiteral("Download completed but no file received."));
        return;
    }
    if (const auto error = saveDelivered(outcome.file, savedPath)) {
        qCWarning(lcUpdate, "could not save the download as %s: %s", qUtf8Printable(savedPath),
                  qUtf8Printable(*error));
        fail(QStringLiteral("Failed to save download: ") + *error);
        return;
    }
    startInstall(savedPath);
}

void SelfUpdater::startInstall(const QString& archivePath) {
    setState(State::installing());
    const InstallLocation location = running_.locate();
    const UpdateInstaller::Target target{location.folder, running_.processId(), workFolder_};
    // From here on the folder belongs to the install: removed by it on failure, by the script on success.
    workFolder_.clear();
    QPointer<SelfUpdater> guard(this);
    runInBackground([guard, installer = installer_, archivePath, target] {
        const auto failure = installer->install(archivePath, target);
        if (failure) {
            UpdateWorkFolders::remove(target.workFolder);
        }
        runOnMainThread(guard, [guard, failure] {
            if (failure) {
                qCWarning(lcUpdate, "the update was not installed: %s", qUtf8Printable(*failure));
                guard->setState(State::failed(*failure));
            } else if (guard->quit_) {
                guard->quit_();
            }
        });
    });
}

void SelfUpdater::fail(const QString& message) {
    removeWorkFolder();
    setState(State::failed(message));
}

void SelfUpdater::removeWorkFolder() {
    if (!workFolder_.isEmpty()) {
        UpdateWorkFolders::remove(workFolder_);
        workFolder_.clear();
    }
}

void SelfUpdater::setState(State state) {
    if (state == state_) {
        return;
    }
    state_ = std::move(state);
    Q_EMIT stateChanged(state_);
}

}  // namespace cv

#include "update/SelfUpdater.h"

#include "util/Logging.h"
#include "util/Threads.h"

#include <QFile>
#include <QPointer>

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

SelfUpdater::~SelfUpdater() = default;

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

void SelfUpdater::downloadAndInstall(const QUrl& url) {
    if (state_.kind() == State::Kind::Downloading || state_.kind() == State::Kind::Installing) {
        return;
    }
    if (const auto refusal = installer_->refusal(running_.locate())) {
        qCWarning(lcUpdate, "not updating: %s", qUtf8Printable(*refusal));
        setState(State::failed(*refusal));
        return;
    }
    setState(State::downloading(0.0));
    const QString savedPath = savedArchivePath(installer_->tempFolder(), url);
    QPointer<SelfUpdater> guard(this);
    task_ = download_.start(url, {[guard](double fraction) {
                                      if (guard && guard->task_) {
                                          guard->setState(State::downloading(fraction));
                                      }
                                  },
                                  [guard, savedPath](const DownloadOutcome& outcome) {
                                      if (guard) {
                                          guard->finishDownload(outcome, savedPath);
                                      }
                                  }});
}

void SelfUpdater::cancelDownload() {
    task_.reset();  // aborts the transfer; it reports nothing more
    setState(State::idle());
}

void SelfUpdater::finishDownload(const DownloadOutcome& outcome, const QString& savedPath) {
    task_.reset();  // the download allows this from inside its report
    switch (outcome.kind) {
        case DownloadOutcome::Kind::Cancelled:
            setState(State::idle());
            return;
        case DownloadOutcome::Kind::Failed:
            qCWarning(lcUpdate, "the download failed: %s", qUtf8Printable(outcome.error));
            setState(State::failed(outcome.error));
            return;
        case DownloadOutcome::Kind::Delivered:
            break;
    }
    if (outcome.file.isEmpty()) {
        setState(State::failed(QStringLiteral("Download completed but no file received.")));
        return;
    }
    if (const auto error = saveDelivered(outcome.file, savedPath)) {
        qCWarning(lcUpdate, "could not save the download as %s: %s", qUtf8Printable(savedPath),
                  qUtf8Printable(*error));
        setState(State::failed(QStringLiteral("Failed to save download: ") + *error));
        return;
    }
    startInstall(savedPath);
}

void SelfUpdater::startInstall(const QString& archivePath) {
    setState(State::installing());
    const InstallLocation location = running_.locate();
    const UpdateInstaller::Target target{location.folder, running_.processId()};
    QPointer<SelfUpdater> guard(this);
    runInBackground([guard, installer = installer_, archivePath, target] {
        const auto failure = installer->install(archivePath, target);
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

void SelfUpdater::setState(State state) {
    if (state == state_) {
        return;
    }
    state_ = std::move(state);
    Q_EMIT stateChanged(state_);
}

}  // namespace cv

#pragma once

#include "platform/HttpDownload.h"
#include "platform/RunningInstall.h"
#include "update/SelfUpdaterState.h"
#include "update/UpdateInstaller.h"

#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

namespace cv {

// Installs a release that the update check found: downloads its archive into a private folder of this
// attempt as "Cindervault-update.<ext>", within the download's limits, unpacks and verifies it and starts the
// updater script on a background thread, then asks the program to quit so that the script can replace the
// install and start the new program. A failed or cancelled attempt removes its folder. Progress and failures
// are published as `state`. Main thread.
//
// Made once by the resident, with: the HTTP download backend, the running install (kept by the caller for
// the updater's lifetime), the installer over the unpacker, seal verifier and process starter, and `quit`,
// which ends the program (the resident passes its own quit; it is called on the main thread once the script
// runs).
//
// Cancelling: cancelDownload() drops the transfer and returns to idle at once; the transfer never reports
// afterwards. A cancellation that the transfer reports on its own also ends in idle, not in failed, since
// nothing went wrong that the user would need to read about.
class SelfUpdater : public QObject {
    Q_OBJECT

public:
    using State = SelfUpdaterState;

    SelfUpdater(HttpDownload& download, const RunningInstall& running,
                std::shared_ptr<const UpdateInstaller> installer, std::function<void()> quit,
                QObject* parent = nullptr);
    ~SelfUpdater() override;

    const State& state() const { return state_; }

    // What downloading a release archive may take: 30 s without a byte, a quarter of an hour in all, and
    // 256 MiB (a release is a few MB), or the archive's size where the manifest states it.
    static constexpr TransferLimits downloadLimits{std::chrono::seconds(30), std::chrono::minutes(15),
                                                   qint64(256) << 20};

    // Starts the update from the archive at `url`, of `statedSize` bytes when the manifest says so; does
    // nothing while downloading or installing. An install that cannot update itself (or a build without the
    // trusted key) fails at once, without downloading.
    void downloadAndInstall(const QUrl& url, std::optional<qint64> statedSize = std::nullopt);
    // Stops a running download and returns to idle. An install already under way is not stopped.
    void cancelDownload();
    // Removes, on a background thread, what earlier attempts that were killed left: their private folders and
    // the updater script's copies beside the install. The resident calls it once at its start.
    void removeLeftovers() const;

    // Where the downloaded archive of `url` is saved: "Cindervault-update." and the archive's own ending.
    static QString savedArchivePath(const QString& tempFolder, const QUrl& url);

Q_SIGNALS:
    void stateChanged(const cv::SelfUpdaterState& state);

private:
    void setState(State state);
    void fail(const QString& message);
    void finishDownload(const DownloadOutcome& outcome, const QString& savedPath,
                        const TransferLimits& limits);
    void startInstall(const QString& archivePath);
    void removeWorkFolder();

    HttpDownload& download_;
    const RunningInstall& running_;
    std::shared_ptr<const UpdateInstaller> installer_;
    std::function<void()> quit_;
    std::unique_ptr<DownloadTask> task_;
    QString workFolder_;  // the attempt's private folder, until it is removed or handed to the script
    State state_ = State::idle();
};

}  // namespace cv

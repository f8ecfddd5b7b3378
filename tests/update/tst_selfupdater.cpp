// The updater's states, their order and its failure messages, its private folders and the limits it sets,
// over fake downloads and install services.
#include "support/FakeHttpDownload.h"
#include "support/FakeUpdateServices.h"
#include "update/SelfUpdater.h"
#include "update/UpdaterScript.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/time.h>

using namespace cv;
using namespace cv::testing;

namespace {

using State = SelfUpdater::State;

unsigned modeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? unsigned(status.st_mode & 07777) : 0;
}

const QUrl releaseUrl(QStringLiteral("https://example.com/apps/cindervault/Cindervault-2.0.tar.gz"));

struct UpdaterFixture {
    QTemporaryDir temp;
    FakeHttpDownload download;
    FakeRunningInstall running;
    std::shared_ptr<FakeArchiveUnpacker> unpacker = std::make_shared<FakeArchiveUnpacker>();
    std::shared_ptr<FakeSealVerifier> seals = std::make_shared<FakeSealVerifier>();
    std::shared_ptr<RecordingProcessStarter> starter = std::make_shared<RecordingProcessStarter>();
    int quits = 0;
    std::unique_ptr<SelfUpdater> updater;

    UpdaterFixture() {
        running.location = {temp.filePath(QStringLiteral("opt/Cindervault")), {}};
        updater = std::make_unique<SelfUpdater>(
            download, running,
            std::make_shared<UpdateInstaller>(unpacker, seals, starter, workRoot(), QStringLiteral("1.0")),
            [this] { ++quits; });
    }

    QString path(const QString& name) const { return temp.filePath(name); }
    QString workRoot() const { return temp.filePath(QStringLiteral("cache/updates")); }
    void deliver(const QByteArray& contents = "archive") { download.deliver(contents); }
    // Waits for the background install to end in a failure or the request to quit.
    bool waitForInstallEnd() {
        return QTest::qWaitFor(
            [this] { return quits > 0 || updater->state().kind() == State::Kind::Failed; });
    }
    // What the attempts keep below the work root.
    QStringList attempts() const {
        return QDir(workRoot()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

}  // namespace

class SelfUpdaterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondStartWhileBusyChangesNothing() {
        UpdaterFixture f;
        QSignalSpy changes(f.updater.get(), &SelfUpdater::stateChanged);
        f.updater->downloadAndInstall(releaseUrl);
        QCOMPARE(f.updater->state(), State::downloading(0.0));
        QCOMPARE(f.download.last().url, releaseUrl);
        f.download.progress(0.5);
        QCOMPARE(f.updater->state(), State::downloading(0.5));
        f.updater->downloadAndInstall(releaseUrl);
        QCOMPARE(f.download.startedCount(), 1);
        QCOMPARE(f.updater->state(), State::downloading(0.5));
        QCOMPARE(changes.size(), 2);

        // While installing too: the install is held until the test lets the unpacker fail.
        f.unpacker->error = QStringLiteral("broken");
        f.deliver();
        QCOMPARE(f.updater->state(), State::installing());
        f.updater->downloadAndInstall(releaseUrl);
        QCOMPARE(f.download.startedCount(), 1);
        QVERIFY(f.waitForInstallEnd());
    }

    void failedStartsAfreshFromZero() {
        UpdaterFixture f;
        f.updater->downloadAndInstall(releaseUrl);
        f.download.progress(0.7);
        f.download.finish({DownloadOutcome::Kind::Failed, {}, QStringLiteral("Connection refused")});
        QCOMPARE(f.updater->state(), State::failed(QStringLiteral("Connection refused")));
        QCOMPARE(f.attempts(), QStringList());
        f.updater->downloadAndInstall(releaseUrl);
        QCOMPARE(f.download.startedCount(), 2);
        QCOMPARE(f.updater->state(), State::downloading(0.0));
    }

    void cancelDropsTheTransferAndReturnsToIdle() {
        UpdaterFixture f;
        f.updater->downloadAndInstall(releaseUrl);
        f.download.progress(0.3);
        f.updater->cancelDownload();
        QCOMPARE(f.updater->state(), State::idle());
        QVERIFY(!f.download.last().alive);
        QCOMPARE(f.attempts(), QStringList());

        // A cancellation the transfer reports itself is no failure either.
        f.updater->downloadAndInstall(releaseUrl);
        f.download.finish({DownloadOutcome::Kind::Cancelled, {}, {}});
        QCOMPARE(f.updater->state(), State::idle());
        QCOMPARE(f.starter->starts().size(), 0);
    }

    void refusesBeforeDownloading_data() {
        QTest::addColumn<bool>("updatable");
        QTest::addColumn<bool>("trustedKey");
        QTest::addColumn<QString>("message");
        QTest::newRow("system package")
            << false << true << QStringLiteral("Update it with the package manager.");
        QTest::newRow("no trusted key")
            << true << false
            << QStringLiteral("This build cannot verify updates, so it does not install them.");
    }
    void refusesBeforeDownloading() {
        QFETCH(bool, updatable);
        QFETCH(bool, trustedKey);
        QFETCH(QString, message);
        UpdaterFixture f;
        if (!updatable) {
            f.running.location = {{}, message};
        }
        f.seals->trustedKey = trustedKey;
        f.updater->downloadAndInstall(releaseUrl);
        QCOMPARE(f.updater->state(), State::failed(message));
        QCOMPARE(f.download.startedCount(), 0);
    }

    void failureMessages_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");  // the whole message, or its start when it ends with ": "
        QTest::addColumn<bool>("started");     // whether bash was asked to start
        QTest::newRow("no file") << "no file"
                                 << "Download completed but no file received." << false;
        QTest::newRow("save") << "save"
                              << "Failed to save download: " << false;
        QTest::newRow("stalled") << "stalled"
                                 << "The download stopped: nothing arrived for 30 seconds." << false;
        QTest::newRow("too slow") << "too slow"
                                  << "The download stopped: it took longer than 15 minutes." << false;
        QTest::newRow("too large") << "too large"
                                   << "The download stopped: the server sent more than 268 MB." << false;
        QTest::newRow("older release")
            << "older release"
            << "The update failed verification: it holds version 0.9, which is not newer than this one (1.0)."
            << false;
        QTest::newRow("same release")
            << "same release"
            << "The update failed verification: it holds version 1.0, which is not newer than this one (1.0)."
            << false;
        QTest::newRow("no version") << "no version"
                                    << "The update failed verification: it does not say which version it is."
                                    << false;
        QTest::newRow("no private folder") << "no private folder"
                                           << "Failed to save download: " << false;
        QTest::newRow("unpack") << "unpack"
                                << "Failed to unpack the update: Truncated tar archive" << false;
        QTest::newRow("folder") << "folder"
                                << "Cindervault not found in the update." << false;
        QTest::newRow("seal")
            << "seal"
            << "The update failed verification: bin/cindervault differs from its sealed hash." << false;
        QTest::newRow("other key")
            << "other key"
            << "The update failed verification: it is signed by another key than the installed program."
            << false;
        QTest::newRow("unsealed install")
            << "unsealed install"
            << "The update failed verification: it is signed by another key than the installed program."
            << false;
        QTest::newRow("script") << "script"
                                << "Failed to create updater script: " << false;
        QTest::newRow("launch") << "launch"
                                << "Failed to launch updater: No such file or directory" << true;
    }
    void failureMessages() {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        QFETCH(bool, started);
        UpdaterFixture f;
        if (failure == QStringLiteral("older release")) {
            f.unpacker->versionLine = "0.9 (3)\n";
        } else if (failure == QStringLiteral("same release")) {
            f.unpacker->versionLine = "1.0 (2)\n";
        } else if (failure == QStringLiteral("no version")) {
            f.unpacker->versionLine = "(1)\n";
        } else if (failure == QStringLiteral("no private folder")) {  // a file holds the work root's place
            QDir().mkpath(f.path(QStringLiteral("cache")));
            QVERIFY(QFile(f.workRoot()).open(QIODevice::WriteOnly));
        } else if (failure == QStringLiteral("unpack")) {
            f.unpacker->error = QStringLiteral("Truncated tar archive");
        } else if (failure == QStringLiteral("folder")) {
            f.unpacker->madeFolder = QStringLiteral("Release/Cindervault");
        } else if (failure == QStringLiteral("seal")) {
            f.seals->verdict =
                SealVerdict::failure(QStringLiteral("bin/cindervault differs from its sealed hash."));
        } else if (failure == QStringLiteral("other key")) {
            f.seals->verdict.keyId = QStringLiteral("KEY2");
        } else if (failure == QStringLiteral("unsealed install")) {
            f.seals->installedSigner.reset();
        } else if (failure == QStringLiteral("script")) {  // a folder holds the script's place
            f.unpacker->alsoMade = {QStringLiteral("../cindervault-updater.sh")};
        } else if (failure == QStringLiteral("launch")) {
            f.starter->error = QStringLiteral("No such file or directory");
        }

        f.updater->downloadAndInstall(releaseUrl);
        const QHash<QString, TransferFailure> limits = {
            {QStringLiteral("stalled"), TransferFailure::Stalled},
            {QStringLiteral("too slow"), TransferFailure::TimedOut},
            {QStringLiteral("too large"), TransferFailure::TooLarge}};
        if (failure == QStringLiteral("no private folder")) {
            QCOMPARE(f.download.startedCount(), 0);
        } else if (failure == QStringLiteral("no file")) {
            f.download.finish({DownloadOutcome::Kind::Delivered, {}, {}});
        } else if (failure == QStringLiteral("save")) {  // the delivered file is gone before it is moved
            f.download.finish({DownloadOutcome::Kind::Delivered, f.path(QStringLiteral("gone")), {}});
        } else if (limits.contains(failure)) {
            f.download.finish({DownloadOutcome::Kind::Failed,
                               {},
                               QStringLiteral("Operation canceled"),
                               limits.value(failure)});
        } else {
            f.deliver();
        }
        QVERIFY(f.waitForInstallEnd());
        QCOMPARE(f.updater->state().kind(), State::Kind::Failed);
        if (message.endsWith(QStringLiteral(": "))) {
            QVERIFY2(f.updater->state().message().startsWith(message),
                     qPrintable(f.updater->state().message()));
            QVERIFY(f.updater->state().message().size() > message.size());
        } else {
            QCOMPARE(f.updater->state().message(), message);
        }
        QCOMPARE(f.starter->starts().isEmpty(), !started);
        QCOMPARE(f.quits, 0);
        // Nothing of a failed attempt stays: not the archive, not the unpacked update, not its folder.
        QTRY_COMPARE(f.attempts(), QStringList());
    }

    // Each attempt downloads into a new folder of its own that nobody else can enter, within the download
    // limits, which the manifest's stated size narrows.
    void eachAttemptHasAPrivateFolderAndLimits() {
        UpdaterFixture f;
        f.updater->downloadAndInstall(releaseUrl);
        const QString first = f.download.last().folder;
        QCOMPARE(QFileInfo(first).path(), f.workRoot());
        QCOMPARE(modeOf(first), 0700u);
        QCOMPARE(modeOf(f.workRoot()), 0700u);
        QCOMPARE(f.download.last().limits.maxBytes, qint64(256) << 20);
        QCOMPARE(f.download.last().limits.stall, std::chrono::milliseconds(30000));
        f.updater->cancelDownload();

        f.updater->downloadAndInstall(releaseUrl, 5'000'000);
        QVERIFY(f.download.last().folder != first);
        QCOMPARE(f.download.last().limits.maxBytes, 5'000'000);
        f.updater->cancelDownload();
        f.updater->downloadAndInstall(releaseUrl, qint64(1) << 40);  // a stated size never lifts the bound
        QCOMPARE(f.download.last().limits.maxBytes, qint64(256) << 20);
    }

    // What killed attempts left is removed at the next start, once it is old enough to be no attempt under
    // way; a fresh one is left alone.
    void leftoversOfKilledAttemptsAreRemoved() {
        UpdaterFixture f;
        QDir().mkpath(f.workRoot() + QStringLiteral("/attempt-old1/Cindervault-mount-1/Cindervault"));
        QDir().mkpath(f.workRoot() + QStringLiteral("/attempt-new1"));
        const QString install = f.running.location.folder;
        QDir().mkpath(stagedInstallPath(install) + QStringLiteral("/bin"));
        QDir().mkpath(asideInstallPath(install) + QStringLiteral("/bin"));
        QDir().mkpath(install + QStringLiteral("/bin"));
        for (const QString& path : {f.workRoot() + QStringLiteral("/attempt-old1"),
                                    stagedInstallPath(install), asideInstallPath(install)}) {
            const struct timeval tenMinutesAgo[2] = {{::time(nullptr) - 600, 0}, {::time(nullptr) - 600, 0}};
            QCOMPARE(::utimes(QFile::encodeName(path).constData(), tenMinutesAgo), 0);
        }
        f.updater->removeLeftovers();
        QTRY_COMPARE(f.attempts(), QStringList{QStringLiteral("attempt-new1")});
        QTRY_VERIFY(!QFileInfo::exists(stagedInstallPath(install)) &&
                    !QFileInfo::exists(asideInstallPath(install)));
        QVERIFY(QFileInfo(install + QStringLiteral("/bin")).isDir());
    }

    void successStartsTheScriptAndQuits() {
        UpdaterFixture f;
        f.updater->downloadAndInstall(releaseUrl);
        const QString folder = f.download.last().folder;
        f.deliver("the new archive");
        QVERIFY(f.waitForInstallEnd());
        QCOMPARE(f.quits, 1);
        QCOMPARE(f.updater->state(), State::installing());

        QFile saved(folder + QStringLiteral("/Cindervault-update.tar.gz"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("the new archive"));
        QVERIFY(!QFile::exists(folder + QStringLiteral("/download-fake")));

        const auto starts = f.starter->starts();
        QCOMPARE(starts.size(), 1);
        const QString script = folder + QStringLiteral("/cindervault-updater.sh");
        QCOMPARE(starts[0].program, QStringLiteral("/bin/bash"));
        QCOMPARE(starts[0].arguments, QStringList{script});
        QCOMPARE(starts[0].scriptMode, 0755u);
        QVERIFY(starts[0].scriptText.contains("while kill -0 4242 2>/dev/null; do"));
        QVERIFY(starts[0].scriptText.contains(f.running.location.folder.toUtf8()));
        QVERIFY(
            starts[0].scriptText.contains("rm -rf \"" + folder.toUtf8() + "\"\n"));  // the script's to remove
        QCOMPARE(f.attempts().size(), 1);
    }

    void savedArchiveKeepsTheReleaseEnding_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("saved");
        QTest::newRow("tar.xz") << "https://h/r/Cindervault-2.0-linux.tar.xz"
                                << "/t/Cindervault-update.tar.xz";
        QTest::newRow("tgz") << "https://h/r/C.TGZ?x=1"
                             << "/t/Cindervault-update.tgz";
        QTest::newRow("none") << "https://h/download"
                              << "/t/Cindervault-update.tar";
    }
    void savedArchiveKeepsTheReleaseEnding() {
        QFETCH(QString, url);
        QFETCH(QString, saved);
        QCOMPARE(SelfUpdater::savedArchivePath(QStringLiteral("/t"), QUrl(url)), saved);
    }
};

QTEST_GUILESS_MAIN(SelfUpdaterTest)
#include "tst_selfupdater.moc"

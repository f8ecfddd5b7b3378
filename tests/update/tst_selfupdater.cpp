// The updater's states, their order and its failure messages, over fake downloads and install services.
#include "support/FakeHttpDownload.h"
#include "support/FakeUpdateServices.h"
#include "update/SelfUpdater.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace cv;
using namespace cv::testing;

namespace {

using State = SelfUpdater::State;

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
            download, running, std::make_shared<UpdateInstaller>(unpacker, seals, starter, temp.path()),
            [this] { ++quits; });
    }

    QString path(const QString& name) const { return temp.filePath(name); }
    void deliver(const QByteArray& contents = "archive") {
        download.deliver(path(QStringLiteral("delivered")), contents);
    }
    // Waits for the background install to end in a failure or the request to quit.
    bool waitForInstallEnd() {
        return QTest::qWaitFor(
            [this] { return quits > 0 || updater->state().kind() == State::Kind::Failed; });
    }
    QStringList mountFolders() const {
        return QDir(temp.path()).entryList({QStringLiteral("Cindervault-mount-*")}, QDir::Dirs);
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
        if (failure == QStringLiteral("save")) {  // a folder that cannot be removed holds the archive's place
            QDir().mkpath(f.path(QStringLiteral("Cindervault-update.tar.gz/full")));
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
            QDir().mkpath(f.path(QStringLiteral("cindervault-updater.sh")));
        } else if (failure == QStringLiteral("launch")) {
            f.starter->error = QStringLiteral("No such file or directory");
        }

        f.updater->downloadAndInstall(releaseUrl);
        if (failure == QStringLiteral("no file")) {
            f.download.finish({DownloadOutcome::Kind::Delivered, {}, {}});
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
        QCOMPARE(f.mountFolders(), QStringList());  // every unpacked update is removed again
    }

    void successStartsTheScriptAndQuits() {
        UpdaterFixture f;
        QFile leftover(f.path(QStringLiteral("Cindervault-update.tar.gz")));
        QVERIFY(leftover.open(QIODevice::WriteOnly) && leftover.write("an earlier attempt") > 0);
        leftover.close();

        f.updater->downloadAndInstall(releaseUrl);
        f.deliver("the new archive");
        QVERIFY(f.waitForInstallEnd());
        QCOMPARE(f.quits, 1);
        QCOMPARE(f.updater->state(), State::installing());

        QVERIFY(leftover.open(QIODevice::ReadOnly));
        QCOMPARE(leftover.readAll(), QByteArray("the new archive"));
        QVERIFY(!QFile::exists(f.path(QStringLiteral("delivered"))));

        const auto starts = f.starter->starts();
        QCOMPARE(starts.size(), 1);
        const QString script = f.path(QStringLiteral("cindervault-updater.sh"));
        QCOMPARE(starts[0].program, QStringLiteral("/bin/bash"));
        QCOMPARE(starts[0].arguments, QStringList{script});
        QCOMPARE(starts[0].scriptMode, 0755u);
        QVERIFY(starts[0].scriptText.contains("while kill -0 4242 2>/dev/null; do"));
        QVERIFY(starts[0].scriptText.contains(f.running.location.folder.toUtf8()));
        QCOMPARE(f.mountFolders().size(), 1);  // the script removes it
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

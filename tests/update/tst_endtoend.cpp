// The self-updater end to end: releases made by scripts/release with a key made for the test, served over
// loopback HTTP. A good one replaces a real user install and starts the new program after the old one has
// quit, whatever another user put in the shared temporary folder; bad ones (forged, tampered, older, too
// large) never change the install and leave nothing behind.
#include "platform/linux/install/LibarchiveUnpacker.h"
#include "platform/linux/install/MinisignSealVerifier.h"
#include "platform/linux/install/UserInstall.h"
#include "platform/qt/NetworkHttpDownload.h"
#include "support/ArchiveServer.h"
#include "support/FakeUpdateServices.h"
#include "support/ObservedProgram.h"
#include "support/ReleaseFixture.h"
#include "update/SelfUpdater.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace cv;
using namespace cv::testing;

namespace {

using State = SelfUpdater::State;

// An installed version 1.0 and a release (2.0 unless told) of the stand-in program, both sealed by `key`.
struct Releases {
    QTemporaryDir temp;
    QString install = temp.filePath(QStringLiteral("opt/Cindervault"));
    QString release = temp.filePath(QStringLiteral("new/Cindervault"));
    QString tmp = temp.filePath(QStringLiteral("tmp"));
    QString cache = temp.filePath(QStringLiteral("cache"));  // XDG_CACHE_HOME
    QString workRoot = cache + QStringLiteral("/cindervault/updates");
    QString archive = temp.filePath(QStringLiteral("Cindervault-2.0-linux.tar.gz"));

    bool make(const SigningKey& installKey, const SigningKey& releaseKey,
              const QString& releaseVersion = QStringLiteral("2.0")) {
        QDir().mkpath(tmp);
        const QString program = QStringLiteral(CINDERVAULT_UPDATE_TARGET);
        return stageInstall(temp.filePath(QStringLiteral("opt")), installKey, program,
                            QStringLiteral("1.0")) &&
               stageInstall(temp.filePath(QStringLiteral("new")), releaseKey, program, releaseVersion);
    }
    bool pack(const QStringList& extra = {}) { return packArchive(archive, release, extra); }
    QStringList leftoversIn(const QString& folder) const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // What another user of the machine left in the shared temporary folder under the names an update once
    // used: nothing this user may remove or replace.
    void plantOtherUsersFiles() const {
        for (const char* name : {"Cindervault-update.tar.gz", "cindervault-updater.sh"}) {
            const QString path = tmp + QLatin1Char('/') + QLatin1StringView(name);
            QDir().mkpath(path + QStringLiteral("/theirs"));
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
    }
    QStringList otherUsersFiles() const {
        return {QStringLiteral("Cindervault-update.tar.gz"), QStringLiteral("cindervault-updater.sh")};
    }
    ~Releases() {
        for (const QString& name : otherUsersFiles()) {
            QFile::setPermissions(tmp + QLatin1Char('/') + name,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }
};

}  // namespace

class EndToEndTest : public QObject {
    Q_OBJECT

    QTemporaryDir keys_;
    SigningKey trusted_;
    SigningKey other_;

private Q_SLOTS:
    void initTestCase() {
        trusted_ = makeSigningKey(keys_.filePath(QStringLiteral("trusted")));
        other_ = makeSigningKey(keys_.filePath(QStringLiteral("other")));
        QVERIFY(!trusted_.publicKey.isEmpty() && !other_.publicKey.isEmpty());
    }

    // The installed program downloads the release (progress seen halfway), quits, and the script puts the
    // release in its place and starts it; everything of the update is cleaned up.
    void updatesTheInstallAndStartsTheNewProgram() {
        Releases r;
        QVERIFY(r.make(trusted_, trusted_));
        QVERIFY(r.pack());
        r.plantOtherUsersFiles();
        ArchiveServer server;
        server.serve(contentsOf(r.archive), ArchiveServer::Ending::HoldAfterHalf);
        const QString marker = r.temp.filePath(QStringLiteral("marker"));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), r.tmp);
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), r.cache);
        environment.insert(QStringLiteral("CV_UPDATE_MARKER"), marker);
        ObservedProgram old(
            r.install + QStringLiteral("/bin/cindervault"), environment,
            {QStringLiteral("--update"), server.url(QStringLiteral("/r/Cindervault-2.0.tar.gz")).toString(),
             trusted_.publicKey});
        QVERIFY(old.waitForLine(QRegularExpression(QStringLiteral("^state downloading 0\\.\\d*[1-9]")))
                    .hasMatch());
        server.release();
        QVERIFY(old.waitToSay(QStringLiteral("state installing")));
        const qint64 oldPid = old.pid();

        QVERIFY(QTest::qWaitFor([&] { return !contentsOf(marker).isEmpty(); }, 20000));
        QVERIFY(!old.isRunning());
        QCOMPARE(old.process().exitCode(), 0);
        const QList<QByteArray> said = contentsOf(marker).split(' ');
        QCOMPARE(said.value(0) + ' ' + said.value(1), QByteArray("2.0 (1)"));
        QVERIFY(said.value(2).toLongLong() != oldPid);

        QCOMPARE(treeOf(r.install), treeOf(r.release));
        QCOMPARE(QDir(r.temp.filePath(QStringLiteral("opt")))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Cindervault")});
        QCOMPARE(r.leftoversIn(r.workRoot), QStringList());   // the attempt's folder went with the script
        QCOMPARE(r.leftoversIn(r.tmp), r.otherUsersFiles());  // untouched
    }

    void badUpdatesLeaveTheInstallAlone_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");  // the start of the failure; "idle" for a cancel
        const QString unverified = QStringLiteral("The update failed verification: ");
        const QString unpacked = QStringLiteral("Failed to unpack the update: ");
        QTest::newRow("bad signature")
            << "bad signature" << unverified + "its file list: its signature does not match its contents.";
        QTest::newRow("another key") << "another key" << unverified + "its file list: it is signed by key ";
        QTest::newRow("tampered file")
            << "tampered file" << unverified + "bin/cindervault differs from its sealed hash.";
        QTest::newRow("extra file") << "extra file"
                                    << unverified + "share/extra is not in its sealed file list.";
        QTest::newRow("missing file")
            << "missing file" << unverified + "share/cindervault/VERSION is missing.";
        QTest::newRow("unlisted folder")
            << "unlisted folder"
            << unverified + "share/empty is a folder that its sealed file list does not name.";
        // Genuine, sealed with our key, offered as 2.0 by the manifest: an older release all the same.
        QTest::newRow("older release")
            << "older release"
            << unverified + "it holds version 0.9, which is not newer than this one (1.0).";
        QTest::newRow("same release")
            << "same release" << unverified + "it holds version 1.0, which is not newer than this one (1.0).";
        QTest::newRow("larger than stated") << "larger than stated"
                                            << "The download stopped: the server sent more than 1000 bytes.";
        QTest::newRow("endless body") << "endless body"
                                      << "The download stopped: the server sent more than 1000 bytes.";
        QTest::newRow("..") << "dotdot"
                            << unpacked + "Cindervault/../../escaped: path leads out of the folder";
        QTest::newRow("symlink") << "symlink" << unpacked + "Cindervault/bin/sh: links are not allowed";
        QTest::newRow("truncated") << "truncated" << unpacked;
        QTest::newRow("html page") << "html page" << unpacked + "Unrecognized archive format";
        QTest::newRow("no install folder") << "no install folder"
                                           << "Cindervault not found in the update.";
        QTest::newRow("dropped connection") << "dropped connection"
                                            << "";
        QTest::newRow("cancel") << "cancel"
                                << "idle";
    }
    void badUpdatesLeaveTheInstallAlone() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        Releases r;
        const QString releaseVersion = fault == QStringLiteral("older release")  ? QStringLiteral("0.9")
                                       : fault == QStringLiteral("same release") ? QStringLiteral("1.0")
                                                                                 : QStringLiteral("2.0");
        QVERIFY(r.make(trusted_, fault == QStringLiteral("another key") ? other_ : trusted_, releaseVersion));
        const QString list = r.release + QStringLiteral("/SEALED-FILES");
        QStringList extra;
        if (fault == QStringLiteral("bad signature")) {
            QByteArray text = contentsOf(list);
            text[0] = text[0] == '0' ? '1' : '0';
            writeFile(list, text);
        } else if (fault == QStringLiteral("tampered file")) {
            QFile program(r.release + QStringLiteral("/bin/cindervault"));
            QVERIFY(program.open(QIODevice::Append) && program.write("tampered") > 0);
        } else if (fault == QStringLiteral("extra file")) {
            writeFile(r.release + QStringLiteral("/share/extra"), "unlisted");
        } else if (fault == QStringLiteral("unlisted folder")) {
            QVERIFY(QDir().mkpath(r.release + QStringLiteral("/share/empty")));
        } else if (fault == QStringLiteral("missing file")) {
            QVERIFY(QFile::remove(r.release + QStringLiteral("/share/cindervault/VERSION")));
        } else if (fault == QStringLiteral("dotdot")) {
            extra = {QStringLiteral("--entry"), QStringLiteral("file:Cindervault/../../escaped")};
        } else if (fault == QStringLiteral("symlink")) {
            extra = {QStringLiteral("--entry"), QStringLiteral("symlink:Cindervault/bin/sh:/bin/sh")};
        } else if (fault == QStringLiteral("truncated")) {
            extra = {QStringLiteral("--truncate")};
        } else if (fault == QStringLiteral("no install folder")) {
            extra = {QStringLiteral("--top"), QStringLiteral("Release")};
        }
        QVERIFY(r.pack(extra));
        ArchiveServer server;
        if (fault == QStringLiteral("html page")) {
            server.serve("<!DOCTYPE html><html><body><h1>404 Not Found</h1></body></html>\n",
                         ArchiveServer::Ending::Whole, 404, "text/html");
        } else if (fault == QStringLiteral("dropped connection")) {
            server.serve(contentsOf(r.archive), ArchiveServer::Ending::DropAfterHalf);
        } else if (fault == QStringLiteral("cancel")) {
            server.serve(contentsOf(r.archive), ArchiveServer::Ending::HoldAfterHalf);
        } else if (fault == QStringLiteral("endless body")) {
            server.serve(contentsOf(r.archive), ArchiveServer::Ending::Endless);
        } else {
            server.serve(contentsOf(r.archive));
        }
        const auto installed = treeOf(r.install);

        NetworkHttpDownload download;
        UserInstall running(r.install + QStringLiteral("/bin"));
        auto starter = std::make_shared<RecordingProcessStarter>();
        SelfUpdater updater(
            download, running,
            std::make_shared<UpdateInstaller>(std::make_shared<LibarchiveUnpacker>(),
                                              std::make_shared<MinisignSealVerifier>(trusted_.publicKey),
                                              starter, r.workRoot, QStringLiteral("1.0")),
            [] { QFAIL("a bad update asked the program to quit"); });
        const bool sizeStated =
            fault == QStringLiteral("larger than stated") || fault == QStringLiteral("endless body");
        updater.downloadAndInstall(server.url(QStringLiteral("/r/Cindervault-2.0.tar.gz")),
                                   sizeStated ? std::optional<qint64>(1000) : std::nullopt);
        if (fault == QStringLiteral("cancel")) {
            QVERIFY(QTest::qWaitFor([&] { return updater.state().progress() > 0.0; }));
            updater.cancelDownload();
            QCOMPARE(updater.state(), State::idle());
            server.release();  // the dropped transfer must not come back
        } else {
            QVERIFY(QTest::qWaitFor([&] { return updater.state().kind() == State::Kind::Failed; }, 20000));
            QVERIFY2(updater.state().message().startsWith(message), qPrintable(updater.state().message()));
            QVERIFY(!updater.state().message().isEmpty());
        }
        QCOMPARE(treeOf(r.install), installed);
        QCOMPARE(starter->starts().size(), 0);
        // Not the archive, not the unpacked release, not the attempt's folder: nothing stays.
        QTRY_COMPARE(r.leftoversIn(r.workRoot), QStringList());
        QCOMPARE(r.leftoversIn(r.tmp), QStringList());
        QVERIFY(!QFileInfo::exists(r.temp.filePath(QStringLiteral("escaped"))));
    }
};

QTEST_GUILESS_MAIN(EndToEndTest)
#include "tst_endtoend.moc"

// The self-updater end to end: releases made by scripts/release with a key made for the test, served over
// loopback HTTP. A good one replaces a real user install and starts the new program after the old one has
// quit; bad ones never change the install.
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

// An installed version 1.0 and a release 2.0 of the stand-in program, both sealed by `key`.
struct Releases {
    QTemporaryDir temp;
    QString install = temp.filePath(QStringLiteral("opt/Cindervault"));
    QString release = temp.filePath(QStringLiteral("new/Cindervault"));
    QString tmp = temp.filePath(QStringLiteral("tmp"));
    QString archive = temp.filePath(QStringLiteral("Cindervault-2.0-linux.tar.gz"));

    bool make(const SigningKey& installKey, const SigningKey& releaseKey) {
        QDir().mkpath(tmp);
        const QString program = QStringLiteral(CINDERVAULT_UPDATE_TARGET);
        return stageInstall(temp.filePath(QStringLiteral("opt")), installKey, program,
                            QStringLiteral("1.0")) &&
               stageInstall(temp.filePath(QStringLiteral("new")), releaseKey, program, QStringLiteral("2.0"));
    }
    bool pack(const QStringList& extra = {}) { return packArchive(archive, release, extra); }
    QStringList leftoversInTmp() const {
        return QDir(tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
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
        ArchiveServer server;
        server.serve(contentsOf(r.archive), ArchiveServer::Ending::HoldAfterHalf);
        const QString marker = r.temp.filePath(QStringLiteral("marker"));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), r.tmp);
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
        QCOMPARE(r.leftoversInTmp(), QStringList());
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
        QVERIFY(r.make(trusted_, fault == QStringLiteral("another key") ? other_ : trusted_));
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
        } else {
            server.serve(contentsOf(r.archive));
        }
        const auto installed = treeOf(r.install);

        NetworkHttpDownload download;
        UserInstall running(r.install + QStringLiteral("/bin"));
        auto starter = std::make_shared<RecordingProcessStarter>();
        SelfUpdater updater(download, running,
                            std::make_shared<UpdateInstaller>(
                                std::make_shared<LibarchiveUnpacker>(),
                                std::make_shared<MinisignSealVerifier>(trusted_.publicKey), starter, r.tmp),
                            [] { QFAIL("a bad update asked the program to quit"); });
        updater.downloadAndInstall(server.url(QStringLiteral("/r/Cindervault-2.0.tar.gz")));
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
        const QStringList left = r.leftoversInTmp();
        QVERIFY2(left.isEmpty() || left == QStringList{QStringLiteral("Cindervault-update.tar.gz")},
                 qPrintable(left.join(QLatin1Char(' '))));
        QVERIFY(!QFileInfo::exists(r.temp.filePath(QStringLiteral("escaped"))));
    }
};

QTEST_GUILESS_MAIN(EndToEndTest)
#include "tst_endtoend.moc"

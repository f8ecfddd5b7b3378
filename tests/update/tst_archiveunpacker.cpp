// Unpacking release archives with libarchive: what a release holds comes out as it was; anything else is
// refused with the reader's reason.
#include "platform/linux/install/LibarchiveUnpacker.h"
#include "support/ReleaseFixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <future>

using namespace cv;
using namespace cv::testing;

namespace {

// Unpacks on a thread of its own, as the updater does: the main thread may not.
std::optional<QString> unpack(const QString& archive, const QString& folder,
                              qint64 maxBytes = LibarchiveUnpacker::defaultMaxBytes) {
    return std::async(std::launch::async,
                      [&] { return LibarchiveUnpacker(maxBytes).unpack(archive, folder); })
        .get();
}

}  // namespace

class ArchiveUnpackerTest : public QObject {
    Q_OBJECT

    QTemporaryDir temp_;
    QString release_;  // a small release folder: a program and its data

private Q_SLOTS:
    void initTestCase() {
        release_ = temp_.filePath(QStringLiteral("release"));
        QDir().mkpath(release_ + QStringLiteral("/bin"));
        QDir().mkpath(release_ + QStringLiteral("/share/empty"));
        writeFile(release_ + QStringLiteral("/bin/cindervault"), "#!/bin/sh\n");
        QFile::setPermissions(
            release_ + QStringLiteral("/bin/cindervault"),
            QFile::permissions(release_ + QStringLiteral("/bin/cindervault")) | QFileDevice::ExeOwner);
        writeFile(release_ + QStringLiteral("/share/notes.txt"), QByteArray(5000, 'n'));
    }

    void unpacksAReleaseAsItWas_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("gzip") << "r.tar.gz";
        QTest::newRow("xz") << "r.tar.xz";
        QTest::newRow("plain") << "r.tar";
    }
    void unpacksAReleaseAsItWas() {
        QFETCH(QString, name);
        const QString archive = temp_.filePath(name);
        QVERIFY(packArchive(archive, release_));
        QTemporaryDir into;
        QCOMPARE(unpack(archive, into.path()), std::nullopt);
        QCOMPARE(treeOf(into.filePath(QStringLiteral("Cindervault"))), treeOf(release_));
        QVERIFY(QFileInfo(into.filePath(QStringLiteral("Cindervault/bin/cindervault"))).isExecutable());
    }

    void refusesWhatAReleaseNeverHolds_data() {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("reason");
        QTest::newRow("..") << QStringList{"--entry", "file:Cindervault/../../escaped"}
                            << "Cindervault/../../escaped: path leads out of the folder";
        QTest::newRow("absolute") << QStringList{"--entry", "file:/tmp/escaped"}
                                  << "/tmp/escaped: absolute path";
        QTest::newRow("symlink") << QStringList{"--entry", "symlink:Cindervault/bin/sh:/bin/sh"}
                                 << "Cindervault/bin/sh: links are not allowed";
        QTest::newRow("hard link") << QStringList{"--entry",
                                                  "hardlink:Cindervault/copy:Cindervault/bin/cindervault"}
                                   << "Cindervault/copy: links are not allowed";
        QTest::newRow("device") << QStringList{"--entry", "chardev:Cindervault/null"}
                                << "Cindervault/null: only files and folders are allowed";
        QTest::newRow("oversize") << QStringList{"--big", "Cindervault/huge:200000"}
                                  << "the archive holds more than 100000 bytes";
        QTest::newRow("truncated") << QStringList{"--big", "Cindervault/huge:50000", "--truncate"}
                                   << "truncated gzip input";
    }
    void refusesWhatAReleaseNeverHolds() {
        QFETCH(QStringList, extra);
        QFETCH(QString, reason);
        const QString archive = temp_.filePath(QStringLiteral("bad.tar.gz"));
        QVERIFY(packArchive(archive, release_, extra));
        QTemporaryDir into;
        const auto failure = unpack(archive, into.path(), 100000);
        QVERIFY(failure);
        QVERIFY2(failure->startsWith(reason), qPrintable(*failure));
        QVERIFY(!QFileInfo::exists(temp_.filePath(QStringLiteral("escaped"))));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/escaped")));
    }

    void refusesWhatIsNoArchive() {
        const QString page = temp_.filePath(QStringLiteral("page.tar.gz"));
        writeFile(page, "<!DOCTYPE html><html><body><h1>404 Not Found</h1></body></html>\n");
        QTemporaryDir into;
        const auto failure = unpack(page, into.path());
        QVERIFY(failure);
        QVERIFY2(failure->contains(QStringLiteral("Unrecognized archive format")), qPrintable(*failure));
        QVERIFY(unpack(temp_.filePath(QStringLiteral("missing.tar")), into.path()));
    }
};

QTEST_GUILESS_MAIN(ArchiveUnpackerTest)
#include "tst_archiveunpacker.moc"

#include "app/SingleInstance.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace cv;
using Role = SingleInstance::Role;

namespace {

// What a crashed instance leaves behind: a socket file that nobody listens on.
void leaveStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    QVERIFY(size_t(encoded.size()) < sizeof(address.sun_path));
    std::copy(encoded.begin(), encoded.end(), address.sun_path);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    QVERIFY(QFileInfo::exists(path));
}

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        QVERIFY(dir_.isValid());
        name_ = dir_.filePath(QStringLiteral("instance-%1").arg(++count_));
    }

    void laterStartsReopenTheFirst() {
        SingleInstance first(name_);
        QCOMPARE(first.start(), Role::Primary);
        QVERIFY(first.isListening());
        QSignalSpy reopened(&first, &SingleInstance::reopenRequested);

        for (int start = 1; start <= 2; ++start) {
            SingleInstance later(name_);
            QCOMPARE(later.start(), Role::Secondary);
            QVERIFY(!later.isListening());
            QTRY_COMPARE(reopened.count(), start);
        }
        QVERIFY(first.isListening());
    }

    void staleSocketIsTakenOver() {
        leaveStaleSocket(name_);
        QElapsedTimer elapsed;
        elapsed.start();
        SingleInstance first(name_);
        QCOMPARE(first.start(), Role::Primary);
        QVERIFY(first.isListening());
        QVERIFY(elapsed.elapsed() < SingleInstance::contactTimeout.count());

        QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
        SingleInstance later(name_);
        QCOMPARE(later.start(), Role::Secondary);
        QTRY_COMPARE(reopened.count(), 1);
    }

    void nameIsFreeOnceThePrimaryEnds() {
        {
            SingleInstance first(name_);
            QCOMPARE(first.start(), Role::Primary);
        }
        QVERIFY(!QFileInfo::exists(name_));
        SingleInstance next(name_);
        QCOMPARE(next.start(), Role::Primary);
    }

    void onlyTheReopenLineCounts() {
        SingleInstance first(name_);
        QCOMPARE(first.start(), Role::Primary);
        QSignalSpy reopened(&first, &SingleInstance::reopenRequested);

        QLocalSocket stranger;
        stranger.connectToServer(name_);
        QVERIFY(stranger.waitForConnected(1000));
        stranger.write("hello\nreopen now\n" + QByteArray(200, 'x'));
        QVERIFY(stranger.waitForBytesWritten(1000));
        QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);  // dropped for the overlong line
        QCOMPARE(reopened.count(), 0);

        SingleInstance later(name_);
        QCOMPARE(later.start(), Role::Secondary);
        QTRY_COMPARE(reopened.count(), 1);
    }

private:
    QTemporaryDir dir_;
    QString name_;
    int count_ = 0;
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"

#include "app/SingleInstance.h"
#include "platform/linux/xdg/InstanceLockFile.h"
#include "support/FakeInstanceLock.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace cv;
using Role = SingleInstance::Role;

namespace {

// The single instance of a name with the lock the program uses.
class Instance : public SingleInstance {
public:
    explicit Instance(const QString& name)
        : SingleInstance(name, std::make_unique<InstanceLockFile>(lockFilePath(name))) {}
};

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

// A pipe whose read end the helpers inherit: each waits for its end of file, so closing the write end starts
// them all at the same instant.
class StartingGate {
public:
    StartingGate() {
        QCOMPARE(::pipe2(fds_, O_CLOEXEC), 0);
        QCOMPARE(::fcntl(fds_[0], F_SETFD, 0), 0);  // only the read end passes to the helpers
    }
    ~StartingGate() {
        open();
        ::close(fds_[0]);
    }
    StartingGate(const StartingGate&) = delete;
    StartingGate& operator=(const StartingGate&) = delete;

    QString readEnd() const { return QString::number(fds_[0]); }
    void open() {
        if (fds_[1] >= 0) {
            ::close(fds_[1]);
            fds_[1] = -1;
        }
    }

private:
    int fds_[2] = {-1, -1};
};

// One run of tests/fixtures/single_instance_helper: a start of the program that does only the single-instance
// part, reporting each step as a line on standard output.
class InstanceProcess {
public:
    InstanceProcess(const QString& name, const StartingGate& gate) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(CINDERVAULT_SINGLE_INSTANCE_HELPER), {name, gate.readEnd()});
    }
    ~InstanceProcess() { crash(); }
    InstanceProcess(const InstanceProcess&) = delete;
    InstanceProcess& operator=(const InstanceProcess&) = delete;

    // Waits until the process has printed `line` `times` times in all; false when it ends or 10 s pass first.
    bool waitForLine(const QByteArray& line, int times = 1) {
        return readUntil([&] { return lines_.count(line) >= times; });
    }
    // The role it printed once started: "primary" or "secondary"; empty when it printed none.
    QByteArray role() {
        if (!readUntil([this] { return lines_.contains("primary") || lines_.contains("secondary"); })) {
            return {};
        }
        return lines_.contains("primary") ? "primary" : "secondary";
    }
    pid_t pid() const { return pid_t(process_.processId()); }
    // Ends it as a crash does: nothing is cleaned up.
    void crash() {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(pid_t(process_.processId()), SIGKILL);
            process_.waitForFinished(5000);
        }
    }

private:
    bool readUntil(const std::function<bool()>& done) {
        const QDeadlineTimer deadline(10000);
        while (!done()) {
            if (!process_.canReadLine() && !process_.waitForReadyRead(int(deadline.remainingTime()))) {
                return false;
            }
            while (process_.canReadLine()) {
                lines_ << process_.readLine().trimmed();
            }
        }
        return true;
    }

    QProcess process_;
    QByteArrayList lines_;
};

// One start of the helper on its own: its gate opens as soon as it is ready. None when it never got ready.
std::unique_ptr<InstanceProcess> startAlone(const QString& name) {
    StartingGate gate;
    auto process = std::make_unique<InstanceProcess>(name, gate);
    if (!process->waitForLine("ready")) {
        return nullptr;
    }
    gate.open();
    return process;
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
        Instance first(name_);
        QCOMPARE(first.start(), Role::Primary);
        QVERIFY(first.isListening());
        QSignalSpy reopened(&first, &SingleInstance::reopenRequested);

        for (int start = 1; start <= 2; ++start) {
            Instance later(name_);
            QSignalSpy contactEnded(&later, &SingleInstance::contactEnded);
            QCOMPARE(later.start(), Role::Secondary);
            QVERIFY(!later.isListening());
            QCOMPARE(contactEnded.count(), 0);  // the contact runs in the event loop, not inside start()
            QTRY_COMPARE(reopened.count(), start);
            QTRY_COMPARE(contactEnded.count(), 1);
            QCOMPARE(contactEnded.first().first().toBool(), true);
        }
        QVERIFY(first.isListening());
    }

    void staleSocketIsTakenOver() {
        leaveStaleSocket(name_);
        QElapsedTimer elapsed;
        elapsed.start();
        Instance first(name_);
        QCOMPARE(first.start(), Role::Primary);
        QVERIFY(first.isListening());
        QVERIFY(elapsed.elapsed() < SingleInstance::contactTimeout.count());

        QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
        Instance later(name_);
        QCOMPARE(later.start(), Role::Secondary);
        QTRY_COMPARE(reopened.count(), 1);
    }

    void aRunningPrimaryKeepsItsLockHoweverOld() {
        Instance first(name_);
        QCOMPARE(first.start(), Role::Primary);
        QFile lock(SingleInstance::lockFilePath(name_));
        QVERIFY(lock.open(QIODevice::ReadWrite));
        QVERIFY(
            lock.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
        lock.close();

        QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
        Instance later(name_);
        QCOMPARE(later.start(), Role::Secondary);
        QTRY_COMPARE(reopened.count(), 1);
    }

    void lockHolderThatNeverListensIsTriedUntilTheTimeout() {
        // A live instance that holds the lock and has no socket.
        SingleInstance later(name_, std::make_unique<testing::FakeInstanceLock>(true));
        QSignalSpy contactEnded(&later, &SingleInstance::contactEnded);
        QElapsedTimer elapsed;
        elapsed.start();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^the running instance on .* does not answer"));
        QCOMPARE(later.start(), Role::Secondary);
        QVERIFY(elapsed.elapsed() < SingleInstance::contactTimeout.count());
        QTRY_COMPARE(contactEnded.count(), 1);
        QCOMPARE(contactEnded.first().first().toBool(), false);
        // Tried until the time-out, for the holder might have been a moment from listening.
        QVERIFY(elapsed.elapsed() >= SingleInstance::contactTimeout.count());
    }

    void nameIsFreeOnceThePrimaryEnds() {
        {
            Instance first(name_);
            QCOMPARE(first.start(), Role::Primary);
        }
        QVERIFY(!QFileInfo::exists(name_));
        QVERIFY(!QFileInfo::exists(SingleInstance::lockFilePath(name_)));
        Instance next(name_);
        QCOMPARE(next.start(), Role::Primary);
    }

    void onlyTheReopenLineCounts() {
        Instance first(name_);
        QCOMPARE(first.start(), Role::Primary);
        QSignalSpy reopened(&first, &SingleInstance::reopenRequested);

        QLocalSocket stranger;
        stranger.connectToServer(name_);
        QVERIFY(stranger.waitForConnected(1000));
        stranger.write("hello\nreopen now\n" + QByteArray(200, 'x'));
        QVERIFY(stranger.waitForBytesWritten(1000));
        QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);  // dropped for the overlong line
        QCOMPARE(reopened.count(), 0);

        Instance later(name_);
        QCOMPARE(later.start(), Role::Secondary);
        QTRY_COMPARE(reopened.count(), 1);
    }

    // The command line's toggle reaches a running instance as its own message, and with none running fails
    // at once without taking the name: a start right after is still the primary.
    void tellReachesOnlyARunningInstance() {
        const auto tell = [this] {
            auto teller = std::make_unique<Instance>(name_);
            QSignalSpy ended(teller.get(), &SingleInstance::contactEnded);
            teller->tell(SingleInstance::toggleMessage);
            [&] { QTRY_COMPARE(ended.count(), 1); }();
            return std::make_pair(ended.value(0).value(0).toBool(), teller->instanceRunning());
        };
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(tell(), std::make_pair(false, false));
        // What a crashed instance leaves: its socket, and its lock naming a process that is gone.
        leaveStaleSocket(name_);
        QFile lock(SingleInstance::lockFilePath(name_));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write("999999999\ncindervault\n" + QSysInfo::machineHostName().toUtf8() + '\n');
        lock.close();
        QCOMPARE(tell(), std::make_pair(false, false));
        QVERIFY(elapsed.elapsed() < SingleInstance::contactTimeout.count());

        Instance first(name_);
        QCOMPARE(first.start(), Role::Primary);
        QSignalSpy toggled(&first, &SingleInstance::toggleRequested);
        QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
        QCOMPARE(tell(), std::make_pair(true, true));
        QTRY_COMPARE(toggled.count(), 1);
        QCOMPARE(tell(), std::make_pair(true, true));
        QTRY_COMPARE(toggled.count(), 2);
        QCOMPARE(reopened.count(), 0);
    }

    // A stopped instance, or one whose main thread is stuck, still has connections queued for it by the
    // kernel, and reads nothing: a later start and a teller hear no answer, and say so rather than report it
    // told.
    void anInstanceThatDoesNotAnswerIsNotTold() {
        const std::unique_ptr<InstanceProcess> first = startAlone(name_);
        QVERIFY(first);
        QCOMPARE(first->role(), QByteArray("primary"));
        QCOMPARE(::kill(first->pid(), SIGSTOP), 0);

        const std::unique_ptr<InstanceProcess> later = startAlone(name_);
        QVERIFY(later);
        QCOMPARE(later->role(), QByteArray("secondary"));
        QVERIFY(later->waitForLine("not told"));

        Instance teller(name_);
        QSignalSpy ended(&teller, &SingleInstance::contactEnded);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^the running instance on .* does not answer"));
        teller.tell(SingleInstance::toggleMessage);
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(ended.first().first().toBool(), false);
        QVERIFY(teller.instanceRunning());

        // Woken, it reads what waited and is told from then on.
        QCOMPARE(::kill(first->pid(), SIGCONT), 0);
        QVERIFY(first->waitForLine("reopened"));
        const std::unique_ptr<InstanceProcess> last = startAlone(name_);
        QVERIFY(last);
        QVERIFY(last->waitForLine("told"));
    }

    // The lock's file removed by hand while the instance runs: a start after it takes the lock of a new file,
    // finds the running instance listening, and reaches it instead of becoming a second one; so does the
    // next.
    void aLockFileRemovedByHandLetsNoSecondInstanceStart() {
        const std::unique_ptr<InstanceProcess> first = startAlone(name_);
        QVERIFY(first);
        QCOMPARE(first->role(), QByteArray("primary"));
        QVERIFY(QFile::remove(SingleInstance::lockFilePath(name_)));

        for (int start = 1; start <= 2; ++start) {
            const std::unique_ptr<InstanceProcess> later = startAlone(name_);
            QVERIFY(later);
            QCOMPARE(later->role(), QByteArray("secondary"));
            QVERIFY(later->waitForLine("told"));
            QVERIFY(first->waitForLine("reopened", start));
        }
    }

    void simultaneousStartsAfterACrashMakeOnePrimary() {
        constexpr int rounds = 50;
        constexpr int startsPerRound = 3;
        QStringList faults;
        for (int round = 0; round < rounds; ++round) {
            // After the first, every round begins where a crashed primary left its socket and lock behind.
            StartingGate gate;
            std::vector<std::unique_ptr<InstanceProcess>> starts;
            for (int i = 0; i < startsPerRound; ++i) {
                starts.push_back(std::make_unique<InstanceProcess>(name_, gate));
            }
            for (const auto& start : starts) {
                QVERIFY(start->waitForLine("ready"));
            }
            gate.open();

            InstanceProcess* primary = nullptr;
            int primaries = 0;
            for (const auto& start : starts) {
                const QByteArray role = start->role();
                QVERIFY2(!role.isEmpty(),
                         qPrintable(QStringLiteral("round %1: a start ended without a role").arg(round)));
                if (role == "primary") {
                    primary = start.get();
                    ++primaries;
                }
            }
            if (primaries != 1) {
                faults << QStringLiteral("round %1: %2 primaries").arg(round).arg(primaries);
                continue;
            }
            // Each later start reached the one primary, not a socket left over from the crash.
            for (const auto& start : starts) {
                QVERIFY2(start.get() == primary || start->waitForLine("told"),
                         qPrintable(QString::number(round)));
            }
            QVERIFY2(primary->waitForLine("reopened", startsPerRound - 1),
                     qPrintable(QString::number(round)));
            primary->crash();
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

private:
    QTemporaryDir dir_;
    QString name_;
    int count_ = 0;
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"

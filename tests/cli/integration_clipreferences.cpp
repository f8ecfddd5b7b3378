// `cindervault run` and the preferences file it counts the run in, in the headless session: whenever the run
// says it succeeded, its count is in the file, whatever holds the file's lock or runs beside it; when the
// count cannot be saved the run says why in one line and exits with status 7; a file it sets aside is said.
#include "platform/linux/xdg/JsonPreferenceStore.h"
#include "settings/PreferenceKeys.h"
#include "settings/Preferences.h"
#include "support/FileBytes.h"
#include "support/FileModesApply.h"
#include "support/LaunchedApplication.h"
#include "support/StoredRuns.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace cv;
using namespace cv::testing;

namespace {

const QString item = QStringLiteral("Tools → Write Marker");

QString preferencesFile() {
    return JsonPreferenceStore::defaultPath();
}

QString preferencesFolder() {
    return QFileInfo(preferencesFile()).absolutePath();
}

qint64 storedRuns() {
    return cv::testing::storedRuns(item);
}

// One `cindervault run` of the marker item, started at once, meeting file modes as a user does. With
// `preferenceLog` it logs what its preference store does on standard error.
class MarkerRun {
public:
    explicit MarkerRun(bool preferenceLog = false) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (preferenceLog) {
            environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                               QStringLiteral("cindervault.preferences.debug=true"));
        }
        process_.setProcessEnvironment(environment);
        applyFileModes(process_);
        QObject::connect(&process_, &QProcess::readyReadStandardError,
                         [this] { err_ += QString::fromUtf8(process_.readAllStandardError()); });
        process_.start(
            QStringLiteral(CINDERVAULT_CLI_PATH),
            {QStringLiteral("run"), item, QStringLiteral("--app"), QStringLiteral("cv_menu_fixture")});
    }
    ~MarkerRun() {
        process_.kill();
        process_.waitForFinished(3000);
    }
    MarkerRun(const MarkerRun&) = delete;
    MarkerRun& operator=(const MarkerRun&) = delete;

    // Runs the event loop until it says `text` on standard error.
    bool waitToSay(const QString& text) {
        return LaunchedApplication::waitFor([&] { return err_.contains(text); });
    }
    // Runs the event loop until it ends; its exit status, or -1 when it did not end within 20 s.
    int finish() {
        const bool ended = LaunchedApplication::waitFor(
            [this] { return process_.state() == QProcess::NotRunning; }, std::chrono::seconds(20));
        err_ += QString::fromUtf8(process_.readAllStandardError());
        return ended && process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    QStringList errorLines() const { return err_.split(u'\n', Qt::SkipEmptyParts); }

private:
    QProcess process_;
    QString err_;
};

// Another writer's hold on the preferences file's lock.
enum class Holder {
    KilledBeforeFillingIt,  // an empty lock file, as a writer killed between creating and filling it leaves
    LiveForAMoment,         // a live writer that lets go a moment after the run first found it busy
    LiveThroughout,         // a live writer that never lets go while the run waits
};

}  // namespace

class CliPreferencesIntegrationTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir scratch_;
    std::unique_ptr<LaunchedApplication> fixture_;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(qEnvironmentVariableIsSet("CINDERVAULT_HEADLESS_DISPLAY"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CINDERVAULT_FIXTURE_MARKER"),
                           scratch_.filePath(QStringLiteral("marker")));
        fixture_ = std::make_unique<LaunchedApplication>(QStringLiteral(CINDERVAULT_FIXTURE_PATH),
                                                         QStringList{}, environment);
        QVERIFY(LaunchedApplication::waitFor([] {
            return LaunchedApplication::runToEnd(
                QStringLiteral(CINDERVAULT_CLI_PATH),
                {QStringLiteral("menus"), QStringLiteral("--app"), QStringLiteral("cv_menu_fixture")});
        }));
    }

    // Every case starts from a preferences folder holding nothing.
    void init() {
        QFile::setPermissions(preferencesFolder(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(QDir(preferencesFolder()).removeRecursively());
        QVERIFY(QDir().mkpath(preferencesFolder()));
    }

    void runIsCountedWhateverHoldsTheLock_data() {
        QTest::addColumn<Holder>("holder");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("lock left empty by a killed writer") << Holder::KilledBeforeFillingIt << 0;
        QTest::newRow("lock held by a writer for a moment") << Holder::LiveForAMoment << 0;
        QTest::newRow("lock held by a writer throughout") << Holder::LiveThroughout << 7;
    }
    void runIsCountedWhateverHoldsTheLock() {
        QFETCH(Holder, holder);
        QFETCH(int, exitCode);
        {
            JsonPreferenceStore store;
            Preferences(store).writeBool(PreferenceKeys::hasLaunchedBefore, true);
        }
        const QString lockPath = preferencesFile() + QStringLiteral(".lock");
        QLockFile lock(lockPath);
        if (holder == Holder::KilledBeforeFillingIt) {
            overwrite(lockPath, {});
        } else {
            QVERIFY(lock.tryLock(0));
        }

        MarkerRun run(holder == Holder::LiveForAMoment);
        QObject releasing;  // ends the release with the lock, however the case ends
        if (holder == Holder::LiveForAMoment) {
            QVERIFY(run.waitToSay(QStringLiteral("preferences file busy")));
            QTimer::singleShot(300, &releasing, [&lock] { lock.unlock(); });
        }
        QCOMPARE(run.finish(), exitCode);
        lock.unlock();

        if (exitCode == 0) {
            QCOMPARE(storedRuns(), 1);
            QVERIFY(!QFileInfo::exists(lockPath));
            return;
        }
        QCOMPARE(storedRuns(), 0);
        QCOMPARE(run.errorLines().size(), 1);
        const QString line = run.errorLines().first();
        QVERIFY2(
            line.contains(QRegularExpression(
                QStringLiteral("^cindervault: the count of \"%1\" could not be saved: the preferences file "
                               ".*preferences\\.json stayed locked by another process \\(pid %2\\) for 5 s$")
                    .arg(QRegularExpression::escape(item))
                    .arg(::getpid()))),
            qPrintable(line));
    }

    void runSaysWhyItsCountWasNotSaved_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("reason");
        QTest::newRow("file that may not be read")
            << "mode 000"
            << "the preferences file .*preferences\\.json may not be read \\(Permission denied\\)";
        QTest::newRow("folder that may not be written")
            << "read-only folder"
            << "the preferences folder .*/cindervault is not writable";
        QTest::newRow("link to a file in a missing folder")
            << "dangling link"
            << "the preferences file .*preferences\\.json, a link to .*/missing/preferences\\.json, "
               "cannot be written \\(.+\\)";
        QTest::newRow("file of a newer version")
            << "newer format"
            << "the preferences file .*preferences\\.json belongs to a "
               "newer version of cindervault \\(format 2\\), so this one does not "
               "write it";
    }
    void runSaysWhyItsCountWasNotSaved() {
        QFETCH(QString, setup);
        QFETCH(QString, reason);
        const QByteArray bytes =
            setup == QLatin1String("newer format")
                ? R"({"format": 2, "values": {"hasLaunchedBefore": {"type": "bool", "value": true}}})"
                : R"({"format": 1, "values": {"hasLaunchedBefore": {"type": "bool", "value": true}}})";
        if (setup == QLatin1String("dangling link")) {
            QVERIFY(QFile::link(scratch_.filePath(QStringLiteral("missing/preferences.json")),
                                preferencesFile()));
        } else {
            overwrite(preferencesFile(), bytes);
        }
        if (setup == QLatin1String("mode 000")) {
            QVERIFY(QFile::setPermissions(preferencesFile(), QFileDevice::Permissions()));
        } else if (setup == QLatin1String("read-only folder")) {
            QVERIFY(
                QFile::setPermissions(preferencesFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        const QStringList entries =
            QDir(preferencesFolder()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden);

        MarkerRun run;
        QCOMPARE(run.finish(), 7);

        QCOMPARE(run.errorLines().size(), 1);
        const QString line = run.errorLines().first();
        QVERIFY2(line.contains(QRegularExpression(
                     QStringLiteral("^cindervault: the count of \"%1\" could not be saved: %2$")
                         .arg(QRegularExpression::escape(item), reason))),
                 qPrintable(line));
        QCOMPARE(QDir(preferencesFolder()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden),
                 entries);
        QFile::setPermissions(preferencesFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (setup != QLatin1String("dangling link")) {
            QCOMPARE(contents(preferencesFile()), bytes);
        }
    }

    void runSaysItSetTheFileAside_data() {
        QTest::addColumn<bool>("fifo");
        QTest::addColumn<QString>("reason");
        QTest::newRow("JSON cut short") << false << "not a preference document";
        QTest::newRow("a FIFO in its place") << true << "not a regular file";
    }
    void runSaysItSetTheFileAside() {
        QFETCH(bool, fifo);
        QFETCH(QString, reason);
        const QByteArray bytes = "{\"format\": 1, \"values\": ";
        if (fifo) {
            QCOMPARE(::mkfifo(QFile::encodeName(preferencesFile()).constData(), 0600), 0);
        } else {
            overwrite(preferencesFile(), bytes);
        }

        MarkerRun run;
        QCOMPARE(run.finish(), 0);

        const QStringList aside =
            QDir(preferencesFolder())
                .entryList({QStringLiteral("preferences.json.corrupt-*")}, QDir::AllEntries | QDir::System);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(QFileInfo(preferencesFolder() + u'/' + aside.first()).isFile(), !fifo);
        QCOMPARE(
            run.errorLines(),
            QStringList{QStringLiteral("cindervault: the preferences file %1 could not be read "
                                       "(%2); it was moved to %3 and defaults are used")
                            .arg(preferencesFile(), reason, preferencesFolder() + u'/' + aside.first())});
        QCOMPARE(storedRuns(), 1);
    }

    // Two shells running the command at once on a large file, as two scripts of a user might: no run that
    // said it succeeded lost its count.
    void twoLoopsOfRunsLoseNoCount() {
        constexpr int runsPerLoop = 40;
        {
            JsonPreferenceStore store;
            Preferences preferences(store);
            preferences.writeBool(PreferenceKeys::hasLaunchedBefore, true);
            preferences.writeObject(QStringLiteral("padding"), QString(1200 * 1024, u'x'));
        }
        const QString loop =
            QStringLiteral(
                R"(cli="$1"; i=0; while [ $i -lt %1 ]; do "$cli" run "$2" --app cv_menu_fixture || exit $?; i=$((i+1)); done)")
                .arg(runsPerLoop);
        std::vector<std::unique_ptr<QProcess>> loops;
        for (int i = 0; i < 2; ++i) {
            auto shell = std::make_unique<QProcess>();
            shell->setProcessChannelMode(QProcess::ForwardedChannels);
            shell->start(QStringLiteral("sh"), {QStringLiteral("-c"), loop, QStringLiteral("sh"),
                                                QStringLiteral(CINDERVAULT_CLI_PATH), item});
            loops.push_back(std::move(shell));
        }
        for (const auto& shell : loops) {
            QVERIFY(shell->waitForFinished(120000));
            QCOMPARE(shell->exitCode(), 0);
        }
        QCOMPARE(storedRuns(), 2 * runsPerLoop);
    }
};

QTEST_GUILESS_MAIN(CliPreferencesIntegrationTest)
#include "integration_clipreferences.moc"

#include "platform/linux/xdg/AutostartEntry.h"
#include "support/FileModesApply.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace cv;
using cv::testing::FileModesApply;

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class AutostartEntryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        QVERIFY(home_.isValid());
        qputenv("XDG_CONFIG_HOME", home_.path().toUtf8());
    }
    void cleanup() {
        QFile::setPermissions(autostartFolder(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QDir(home_.path()).removeRecursively();
        QDir().mkpath(home_.path());
    }

    void writtenEntryIsValidAndRunsTheProgram_data() {
        QTest::addColumn<QString>("programPath");
        QTest::addColumn<QString>("execLine");
        QTest::addColumn<QString>("tryExecLine");  // skipped by the session once the program is gone
        QTest::newRow("plain") << QStringLiteral("/usr/bin/cindervault")
                               << QStringLiteral("Exec=\"/usr/bin/cindervault\"")
                               << QStringLiteral("TryExec=/usr/bin/cindervault");
        // Reserved characters of the Exec key escaped by the desktop-entry rule, then the backslashes of that
        // escaped again for the key file: the entry still runs exactly this path.
        QTest::newRow("reserved characters")
            << QStringLiteral("/opt/My Apps/$HOME \"v2\"/100%/back\\slash/cindervault")
            << QStringLiteral(
                   "Exec=\"/opt/My Apps/\\\\$HOME \\\\\"v2\\\\\"/100%%/back\\\\\\\\slash/cindervault\"")
            << QStringLiteral("TryExec=/opt/My Apps/$HOME \"v2\"/100%/back\\\\slash/cindervault");
    }
    void writtenEntryIsValidAndRunsTheProgram() {
        QFETCH(QString, programPath);
        QFETCH(QString, execLine);
        QFETCH(QString, tryExecLine);
        AutostartEntry entry(programPath);
        QCOMPARE(entry.entryPath(), home_.path() + QStringLiteral("/autostart/cindervault.desktop"));

        QVERIFY(!entry.registerItem().has_value());

        const QByteArray text = contents(entry.entryPath());
        const QList<QByteArray> lines = text.split('\n');
        QCOMPARE(lines.first(), QByteArray("[Desktop Entry]"));
        for (const char* line :
             {"Type=Application", "Name=Cindervault", "Icon=cindervault", "X-GNOME-Autostart-enabled=true"}) {
            QVERIFY2(lines.contains(line), line);
        }
        QVERIFY2(lines.contains(execLine.toUtf8()), text.constData());
        QVERIFY2(lines.contains(tryExecLine.toUtf8()), text.constData());
        validate(entry.entryPath());
    }

    void registeringAgainReplacesTheEntry() {
        AutostartEntry(QStringLiteral("/old/cindervault")).registerItem();
        AutostartEntry entry(QStringLiteral("/new/cindervault"));
        QVERIFY(!entry.registerItem().has_value());
        QVERIFY(contents(entry.entryPath()).contains("Exec=\"/new/cindervault\"\n"));
        QCOMPARE(QDir(autostartFolder()).entryList(QDir::Files | QDir::Hidden), {"cindervault.desktop"});
    }

    void unregisterRemovesTheEntryAndNeedsNone() {
        AutostartEntry entry(QStringLiteral("/usr/bin/cindervault"));
        QVERIFY(!entry.unregisterItem().has_value());  // nothing there yet
        QVERIFY(!entry.registerItem().has_value());
        QVERIFY(!entry.unregisterItem().has_value());
        QVERIFY(!QFile::exists(entry.entryPath()));
        QVERIFY(!entry.unregisterItem().has_value());
    }

    void readOnlyFolderFailsAsValues() {
        AutostartEntry entry(QStringLiteral("/usr/bin/cindervault"));
        QVERIFY(!entry.registerItem().has_value());
        const QByteArray before = contents(entry.entryPath());
        QVERIFY(QFile::setPermissions(autostartFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const FileModesApply modes;
        QVERIFY(modes.holds());

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Start at login")));
        const std::optional<LoginItemFailure> written = AutostartEntry(QStringLiteral("/new")).registerItem();
        QVERIFY(written.has_value());
        QCOMPARE(written->error, LoginItemError::cannotWrite);
        QVERIFY(!written->description.isEmpty());

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Start at login")));
        const std::optional<LoginItemFailure> removed = entry.unregisterItem();
        QVERIFY(removed.has_value());
        QCOMPARE(removed->error, LoginItemError::cannotRemove);
        QVERIFY(!removed->description.isEmpty());
        QCOMPARE(contents(entry.entryPath()), before);
    }

    void folderThatCannotBeMadeFailsAsAValue() {
        QFile blocker(autostartFolder());  // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Start at login")));
        const std::optional<LoginItemFailure> failure =
            AutostartEntry(QStringLiteral("/usr/bin/cindervault")).registerItem();
        QVERIFY(failure.has_value());
        QCOMPARE(failure->error, LoginItemError::cannotWrite);
        QVERIFY(failure->description.contains(autostartFolder()));
    }

private:
    QString autostartFolder() const { return home_.path() + QStringLiteral("/autostart"); }

    static void validate(const QString& path) {
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        QVERIFY2(!validator.isEmpty(), "desktop-file-validate (desktop-file-utils) is not installed");
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(validator, {path});
        QVERIFY(process.waitForFinished(30000));
        const QByteArray output = process.readAll();
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, output.constData());
        QVERIFY2(output.trimmed().isEmpty(), output.constData());  // not even a hint
    }

    QTemporaryDir home_;
};

QTEST_GUILESS_MAIN(AutostartEntryTest)
#include "tst_autostartentry.moc"

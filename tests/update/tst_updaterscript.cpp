// The updater script: its text, and what real bash makes of it with an awkward path, when it runs whole and
// when it is stopped after any of its lines.
#include "support/ReleaseFixture.h"
#include "update/UpdaterScript.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace cv;
using namespace cv::testing;

namespace {

// A folder that stands for an install: bin/cindervault writes "<version>" to $CV_UPDATE_MARKER.
void makeInstall(const QString& folder, const QByteArray& version) {
    QDir().mkpath(folder + QStringLiteral("/bin"));
    const QString program = folder + QStringLiteral("/bin/cindervault");
    writeFile(program, "#!/bin/sh\nprintf '" + version + "' > \"$CV_UPDATE_MARKER\"\n");
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    writeFile(folder + QStringLiteral("/data"), version + " data");
}

struct ScriptFixture {
    QTemporaryDir temp;
    QString parent;  // where the install lies: every character bash could take for its own
    UpdaterScriptValues values;
    QString marker;

    ScriptFixture() : parent(temp.filePath(QStringLiteral("my \"odd\" $HOME `id` \\ dir"))) {
        values.processId = finishedProcessId();
        values.appPath = parent + QStringLiteral("/Cindervault");
        values.workFolder = temp.filePath(QStringLiteral("attempt-1"));
        values.mountPoint = values.workFolder + QStringLiteral("/Cindervault-mount-1");
        values.imageAppPath = values.mountPoint + QStringLiteral("/Cindervault");
        values.imagePath = values.workFolder + QStringLiteral("/Cindervault-update.tar.gz");
        values.scriptPath = values.workFolder + QStringLiteral("/cindervault-updater.sh");
        marker = temp.filePath(QStringLiteral("marker"));
        makeInstall(values.appPath, "old");
        makeInstall(values.imageAppPath, "new");
        writeFile(values.imagePath, "archive");
    }

    static qint64 finishedProcessId() {
        QProcess done;
        done.start(QStringLiteral("true"));
        done.waitForFinished();
        return done.processId() ? done.processId() : 999999;
    }

    // Runs `text` as the script file with bash and waits for it; true when bash ran.
    bool runScript(const QString& text) {
        writeFile(values.scriptPath, text.toUtf8());
        QProcess bash;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CV_UPDATE_MARKER"), marker);
        bash.setProcessEnvironment(environment);
        bash.start(QStringLiteral("/bin/bash"), {values.scriptPath});
        return bash.waitForFinished(20000);
    }

    // What the install's program writes when run: "old" or "new"; empty when it does not run.
    QByteArray installedVersion() {
        QFile::remove(marker);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CV_UPDATE_MARKER"), marker);
        program.setProcessEnvironment(environment);
        program.start(values.appPath + QStringLiteral("/bin/cindervault"));
        program.waitForFinished();
        return contentsOf(marker);
    }

    QStringList leftoversNextToInstall() const {
        return QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

}  // namespace

class UpdaterScriptTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textLineByLine() {
        const UpdaterScriptValues values{4711,
                                         QStringLiteral("/home/u/.local/opt/Cindervault"),
                                         QStringLiteral("/tmp/Cindervault-mount-X/Cindervault"),
                                         QStringLiteral("/tmp/Cindervault-mount-X"),
                                         QStringLiteral("/tmp/Cindervault-update.tar.gz"),
                                         QStringLiteral("/tmp/cindervault-updater.sh"),
                                         QStringLiteral("/tmp/w")};
        const QString text = updaterScriptText(values);
        QVERIFY(!text.endsWith(QLatin1Char('\n')));
        const QStringList expected = {
            QStringLiteral("#!/bin/bash"),
            QStringLiteral("# Wait for the current app to quit"),
            QStringLiteral("while kill -0 4711 2>/dev/null; do"),
            QStringLiteral("    sleep 0.2"),
            QStringLiteral("done"),
            QStringLiteral("# Replace the app: copy it next to the old one, then swap the two"),
            QStringLiteral("rm -rf \"/home/u/.local/opt/.Cindervault.update-new\" "
                           "\"/home/u/.local/opt/.Cindervault.update-old\""),
            QStringLiteral("if cp -R \"/tmp/Cindervault-mount-X/Cindervault\" "
                           "\"/home/u/.local/opt/.Cindervault.update-new\"; then"),
            QStringLiteral(
                "    /usr/bin/perl -e 'rename($ARGV[0], $ARGV[1]) or exit 1; rename($ARGV[2], $ARGV[0]) "
                "or rename($ARGV[1], $ARGV[0]);' \"/home/u/.local/opt/Cindervault\" "
                "\"/home/u/.local/opt/.Cindervault.update-old\" "
                "\"/home/u/.local/opt/.Cindervault.update-new\""),
            QStringLiteral("fi"),
            QStringLiteral("rm -rf \"/home/u/.local/opt/.Cindervault.update-new\" "
                           "\"/home/u/.local/opt/.Cindervault.update-old\""),
            QStringLiteral("# Unmount and clean up"),
            QStringLiteral("rm -rf \"/tmp/Cindervault-mount-X\""),
            QStringLiteral("rm -f \"/tmp/Cindervault-update.tar.gz\""),
            QStringLiteral("rm -f \"/tmp/cindervault-updater.sh\""),
            QStringLiteral("rm -rf \"/tmp/w\""),
            QStringLiteral("# Relaunch"),
            QStringLiteral(
                "setsid -f \"/home/u/.local/opt/Cindervault/bin/cindervault\" </dev/null >/dev/null "
                "2>&1"),
        };
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), expected.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QCOMPARE(lines[i], expected[i]);
        }
        QCOMPARE(bashQuotedPath(QStringLiteral("a \"b\" $c `d` \\e")),
                 QStringLiteral("\"a \\\"b\\\" \\$c \\`d\\` \\\\e\""));
    }

    // The whole script with an install path holding a space, quotes, a dollar, backquotes and a backslash:
    // it waits for the program, swaps, cleans up and starts the new program, all at that literal path.
    void replacesTheInstallAndStartsTheNewProgram() {
        ScriptFixture f;
        QProcess running;  // the program that is still running when the script starts
        running.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(running.waitForStarted());
        f.values.processId = running.processId();

        QProcess bash;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CV_UPDATE_MARKER"), f.marker);
        bash.setProcessEnvironment(environment);
        writeFile(f.values.scriptPath, updaterScriptText(f.values).toUtf8());
        bash.start(QStringLiteral("/bin/bash"), {f.values.scriptPath});
        QVERIFY(bash.waitForStarted());
        QVERIFY(!bash.waitForFinished(300));  // waiting for the running program
        QCOMPARE(contentsOf(f.values.appPath + QStringLiteral("/data")), QByteArray("old data"));

        running.kill();
        running.waitForFinished();
        QVERIFY(bash.waitForFinished(20000));
        QTRY_COMPARE_WITH_TIMEOUT(contentsOf(f.marker), QByteArray("new"), 10000);  // started by the script
        QCOMPARE(contentsOf(f.values.appPath + QStringLiteral("/data")), QByteArray("new data"));
        QCOMPARE(f.leftoversNextToInstall(), QStringList{QStringLiteral("Cindervault")});
        QVERIFY(!QFileInfo::exists(f.values.mountPoint));
        QVERIFY(!QFileInfo::exists(f.values.imagePath));
        QVERIFY(!QFileInfo::exists(f.values.scriptPath));
        QVERIFY(!QFileInfo::exists(f.values.workFolder));
    }

    // Stopped after any line, the script leaves a working install (old or new), and the next update over
    // what it left works and leaves nothing behind.
    void stoppedAfterAnyLineLeavesAWorkingInstall() {
        const QStringList lines = updaterScriptText(ScriptFixture().values).split(QLatin1Char('\n'));
        for (qsizetype cut = 1; cut < lines.size(); ++cut) {
            ScriptFixture f;
            const QStringList all = updaterScriptText(f.values).split(QLatin1Char('\n'));
            QStringList head = all.mid(0, cut);
            const bool insideIf =
                std::any_of(head.cbegin(), head.cend(),
                            [](const QString& line) { return line.startsWith(QStringLiteral("if ")); }) &&
                !head.contains(QStringLiteral("fi"));
            if (insideIf) {
                head << QStringLiteral("fi");  // stopped after the copy, or after the swap
            }
            QVERIFY(f.runScript(head.join(QLatin1Char('\n'))));
            const QByteArray version = f.installedVersion();
            QVERIFY2(version == "old" || version == "new",
                     qPrintable(QStringLiteral("after line %1").arg(cut)));

            makeInstall(f.values.imageAppPath, "new");  // the next attempt unpacks anew
            QFile::remove(f.marker);                    // so that only the new start's marker counts
            QVERIFY(f.runScript(updaterScriptText(f.values)));
            QTRY_COMPARE_WITH_TIMEOUT(contentsOf(f.marker), QByteArray("new"), 10000);
            QCOMPARE(f.installedVersion(), QByteArray("new"));
            QCOMPARE(f.leftoversNextToInstall(), QStringList{QStringLiteral("Cindervault")});
        }
    }
};

QTEST_GUILESS_MAIN(UpdaterScriptTest)
#include "tst_updaterscript.moc"

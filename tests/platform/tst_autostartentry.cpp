#include "platform/linux/xdg/AutostartEntry.h"
#include "support/DesktopFileValidation.h"
#include "support/FileModesApply.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace cv;
using cv::testing::FileModesApply;
using cv::testing::validateDesktopFile;

namespace {

const QString entryId = QStringLiteral("org.example.Tool");

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// A program that is there, for the TryExec key.
QString realProgram() {
    return QCoreApplication::applicationFilePath();
}

// Our entry for realProgram() with `from` replaced by `to` (X-GNOME-Autostart-enabled=true by default), or
// with `to` added at its end when `from` is empty.
QByteArray entryWith(const QByteArray& to, const QByteArray& from = "X-GNOME-Autostart-enabled=true\n") {
    QByteArray text = AutostartEntry::entryText(realProgram());
    return from.isEmpty() ? text + to : text.replace(from, to);
}

}  // namespace

class AutostartEntryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        QVERIFY(home_.isValid());
        qputenv("XDG_CONFIG_HOME", home_.path().toUtf8());
        qputenv("XDG_CONFIG_DIRS", (systemFolder(0) + u':' + systemFolder(1)).toUtf8());
        qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    }
    void cleanup() {
        QFile::setPermissions(autostartFolder(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        for (const QString& folder : {home_.path(), system_.path()}) {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
        }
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
        AutostartEntry entry(programPath, entryId);
        QCOMPARE(entry.entryPath(), home_.path() + QStringLiteral("/autostart/org.example.Tool.desktop"));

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
        validateDesktopFile(entry.entryPath());
    }

    void registeringAgainReplacesTheEntry() {
        AutostartEntry(QStringLiteral("/old/cindervault"), entryId).registerItem();
        AutostartEntry entry(realProgram(), entryId);
        QVERIFY(!entry.isRegistered());  // the old program is gone
        QVERIFY(!entry.registerItem().has_value());
        QVERIFY(entry.isRegistered());
        QVERIFY(contents(entry.entryPath()).contains("TryExec=" + realProgram().toUtf8() + '\n'));
        QCOMPARE(QDir(autostartFolder()).entryList(QDir::Files | QDir::Hidden), {"org.example.Tool.desktop"});
    }

    void unregisterRemovesTheEntryAndNeedsNone() {
        AutostartEntry entry(realProgram(), entryId);
        QVERIFY(!entry.unregisterItem().has_value());  // nothing there yet
        QVERIFY(!entry.registerItem().has_value());
        QVERIFY(!entry.unregisterItem().has_value());
        QVERIFY(!QFile::exists(entry.entryPath()));
        QVERIFY(!entry.isRegistered());
        QVERIFY(!entry.unregisterItem().has_value());
    }

    // The file of the most important folder decides, the user's before each of XDG_CONFIG_DIRS in order.
    void stateIsReadAsTheSessionReadsTheEntries_data() {
        QTest::addColumn<QByteArray>("user");  // empty: no file
        QTest::addColumn<QByteArrayList>("system");
        QTest::addColumn<bool>("registered");
        const QByteArray ours = AutostartEntry::entryText(realProgram());
        const QByteArray hidden = entryWith("Hidden=true\n", {});
        QTest::newRow("no entry") << QByteArray() << QByteArrayList() << false;
        QTest::newRow("ours") << ours << QByteArrayList() << true;
        QTest::newRow("hidden") << hidden << QByteArrayList() << false;
        QTest::newRow("off in GNOME's settings")
            << entryWith("X-GNOME-Autostart-enabled=false\n") << QByteArrayList() << false;
        QTest::newRow("TryExec program gone")
            << AutostartEntry::entryText(QStringLiteral("/nonexistent/cindervault")) << QByteArrayList()
            << false;
        QTest::newRow("TryExec found on PATH")
            << entryWith("TryExec=sh\n", "TryExec=" + realProgram().toUtf8() + '\n') << QByteArrayList()
            << true;
        QTest::newRow("only in another desktop")
            << entryWith("OnlyShowIn=KDE;XFCE;\n", {}) << QByteArrayList() << false;
        QTest::newRow("only in this desktop")
            << entryWith("OnlyShowIn=KDE;GNOME;\n", {}) << QByteArrayList() << true;
        QTest::newRow("not in this desktop")
            << entryWith("NotShowIn=GNOME;\n", {}) << QByteArrayList() << false;
        QTest::newRow("system-wide only") << QByteArray() << QByteArrayList{ours} << true;
        QTest::newRow("system-wide in the second folder") << QByteArray() << QByteArrayList{{}, ours} << true;
        QTest::newRow("system-wide shadowed by a hidden user entry")
            << hidden << QByteArrayList{ours} << false;
        QTest::newRow("system-wide hidden, user entry on") << ours << QByteArrayList{hidden} << true;
        QTest::newRow("first system folder decides") << QByteArray() << QByteArrayList{hidden, ours} << false;
    }
    void stateIsReadAsTheSessionReadsTheEntries() {
        QFETCH(QByteArray, user);
        QFETCH(QByteArrayList, system);
        QFETCH(bool, registered);
        const AutostartEntry entry(realProgram(), entryId);
        QVERIFY(user.isEmpty() || writeFile(entry.entryPath(), user));
        for (qsizetype i = 0; i < system.size(); ++i) {
            QVERIFY(system[i].isEmpty() || writeFile(systemEntry(int(i)), system[i]));
        }
        QCOMPARE(entry.isRegistered(), registered);
    }

    // The key file's escapes written for the path are undone when it is read back: the program is found.
    void programWithReservedCharactersIsFoundAgain() {
        const QString program = system_.path() + QStringLiteral("/My Apps/back\\slash $x/tool");
        QVERIFY(QDir().mkpath(QFileInfo(program).path()));
        QVERIFY(QFile::link(realProgram(), program));
        AutostartEntry entry(program, entryId);
        QVERIFY(!entry.registerItem().has_value());
        QVERIFY(entry.isRegistered());
    }

    // An entry an earlier build wrote under the program's name counts, and the next change replaces it.
    void anEntryUnderTheEarlierNameCountsUntilTheNextChange() {
        AutostartEntry entry(realProgram(), entryId);
        const QString earlier = autostartFolder() + QStringLiteral("/cindervault.desktop");
        QVERIFY(writeFile(earlier, AutostartEntry::entryText(realProgram())));
        QVERIFY(entry.isRegistered());
        QVERIFY(!entry.registerItem().has_value());
        QVERIFY(!QFile::exists(earlier));
        QVERIFY(entry.isRegistered());

        QVERIFY(writeFile(earlier, AutostartEntry::entryText(realProgram())));
        QVERIFY(!entry.unregisterItem().has_value());
        QVERIFY(!QFile::exists(earlier));
        QVERIFY(!entry.isRegistered());
    }

    void registerOverAHiddenEntryEnablesIt() {
        AutostartEntry entry(realProgram(), entryId);
        QVERIFY(writeFile(entry.entryPath(), entryWith("Hidden=true\n", {})));
        QVERIFY(!entry.registerItem().has_value());
        QVERIFY(entry.isRegistered());
        QCOMPARE(contents(entry.entryPath()), AutostartEntry::entryText(realProgram()));
    }

    // A system-wide entry cannot be removed by the user: a hidden entry of the same name in the user's
    // folder turns it off, and removing that turns it on again.
    void systemWideEntryIsTurnedOffByAHiddenUserEntry() {
        AutostartEntry entry(realProgram(), entryId);
        QVERIFY(writeFile(systemEntry(0), AutostartEntry::entryText(realProgram())));
        QVERIFY(!entry.registerItem().has_value());
        QVERIFY(!QFile::exists(entry.entryPath()));  // started already: nothing written
        QVERIFY(entry.isRegistered());

        for (int round = 0; round < 2; ++round) {
            QVERIFY(!entry.unregisterItem().has_value());
            QVERIFY(!entry.isRegistered());
            QCOMPARE(contents(entry.entryPath()), AutostartEntry::hiddenEntryText(realProgram()));
        }
        validateDesktopFile(entry.entryPath());
        QVERIFY(QFile::exists(systemEntry(0)));

        QVERIFY(!entry.registerItem().has_value());
        QVERIFY(entry.isRegistered());
    }

    void readOnlyFolderFailsAsValues() {
        AutostartEntry entry(realProgram(), entryId);
        QVERIFY(!entry.registerItem().has_value());
        const QByteArray before = contents(entry.entryPath());
        QVERIFY(QFile::setPermissions(autostartFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const FileModesApply modes;
        QVERIFY(modes.holds());

        const std::optional<LoginItemFailure> written =
            AutostartEntry(QStringLiteral("/new"), entryId).registerItem();
        QVERIFY(written.has_value());
        QCOMPARE(written->error, LoginItemError::cannotWrite);
        QVERIFY(!written->description.isEmpty());

        const std::optional<LoginItemFailure> removed = entry.unregisterItem();
        QVERIFY(removed.has_value());
        QCOMPARE(removed->error, LoginItemError::cannotRemove);
        QVERIFY(removed->description.contains(entry.entryPath()));
        QCOMPARE(contents(entry.entryPath()), before);
        QVERIFY(entry.isRegistered());
    }

    void folderThatCannotBeMadeFailsAsAValue() {
        QFile blocker(autostartFolder());  // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const std::optional<LoginItemFailure> failure =
            AutostartEntry(QStringLiteral("/usr/bin/cindervault"), entryId).registerItem();
        QVERIFY(failure.has_value());
        QCOMPARE(failure->error, LoginItemError::cannotWrite);
        QVERIFY(failure->description.contains(autostartFolder()));
    }

private:
    QString autostartFolder() const { return home_.path() + QStringLiteral("/autostart"); }
    QString systemFolder(int index) const { return system_.path() + QStringLiteral("/etc%1").arg(index); }
    QString systemEntry(int index) const {
        return systemFolder(index) + QStringLiteral("/autostart/org.example.Tool.desktop");
    }

    QTemporaryDir home_;
    QTemporaryDir system_;
};

QTEST_GUILESS_MAIN(AutostartEntryTest)
#include "tst_autostartentry.moc"

// What an application is known by for its usage history: the chain from its GTK id down to its program's
// name, over real processes started the way a desktop's launcher starts them.
#include "platform/linux/system/ApplicationIdentity.h"

#include <QProcess>
#include <QTest>

using namespace cv;

namespace {

// A `sleep` that stays until the test ends, started by a shell script that sets its variables first (exec
// keeps the process id they may name).
struct Started {
    QProcess process;
    bool running = false;
    explicit Started(const QString& script) {
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        // The exec has happened once the program's own name shows.
        running = process.waitForStarted() && QTest::qWaitFor([this] {
                      return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid()))
                          .endsWith(QLatin1String("/sleep"));
                  });
    }
    ~Started() {
        process.kill();
        process.waitForFinished();
    }
    pid_t pid() const { return pid_t(process.processId()); }
};

}  // namespace

class ApplicationIdentityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unitNamesOfTheDesktop_data() {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("entry");  // empty: none
        QTest::newRow("GNOME scope") << "app-gnome-org.gnome.gedit-4242.scope"
                                     << "org.gnome.gedit";
        QTest::newRow("scope without launcher") << "app-org.kde.kate-a1b2.scope"
                                                << "org.kde.kate";
        QTest::newRow("service") << "app-org.kde.dolphin@8f2e.service"
                                 << "org.kde.dolphin";
        QTest::newRow("escaped dash") << "app-gnome-gnome\\x2dterminal-77.scope"
                                      << "gnome-terminal";
        QTest::newRow("not an app") << "session-2.scope"
                                    << "";
        QTest::newRow("terminal tab") << "vte-spawn-5d1c.scope"
                                      << "";
        QTest::newRow("too many parts") << "app-a-b-c-1.scope"
                                        << "";
    }
    void unitNamesOfTheDesktop() {
        QFETCH(QString, unit);
        QFETCH(QString, entry);
        QCOMPARE(desktopEntryOfUnit(unit).value_or(QString()), entry);
    }

    void programOfAnEntry() {
        QCOMPARE(desktopEntryProgram("[Desktop Entry]\nName=Gedit\nExec=/usr/bin/gedit %U\n"),
                 QStringLiteral("gedit"));
        QCOMPARE(desktopEntryProgram(
                     "[Desktop Action new]\nExec=other\n[Desktop Entry]\nExec=\"/opt/my app/run\" -x\n"),
                 QStringLiteral("run"));
        QCOMPARE(desktopEntryProgram("[Desktop Entry]\nName=None\n"), QString());
    }

    // The launcher's variables name the entry only for the process they were set for: a child that
    // inherited them (a program started from that application) is known by its own program.
    void launchedEntryIsTheProcesssOwn() {
        Started launched(QStringLiteral(
            "export GIO_LAUNCHED_DESKTOP_FILE=/usr/share/applications/org.example.Sleeper.desktop "
            "GIO_LAUNCHED_DESKTOP_FILE_PID=$$; exec sleep 60"));
        Started inherited(QStringLiteral(
            "export GIO_LAUNCHED_DESKTOP_FILE=/usr/share/applications/org.example.Sleeper.desktop "
            "GIO_LAUNCHED_DESKTOP_FILE_PID=1; exec sleep 60"));
        QVERIFY(launched.running && inherited.running);
        QCOMPARE(launchedDesktopEntry(launched.pid()), QStringLiteral("org.example.Sleeper"));
        QCOMPARE(launchedDesktopEntry(inherited.pid()), std::nullopt);

        // The chain: the GTK id first, then the entry, then the window class, then the program.
        const std::optional<QString> none;
        QCOMPARE(applicationIdentifierOf(launched.pid(), QStringLiteral("org.example.Gtk"),
                                         QStringLiteral("Class")),
                 QStringLiteral("org.example.Gtk"));
        QCOMPARE(applicationIdentifierOf(launched.pid(), none, QStringLiteral("Class")),
                 QStringLiteral("org.example.Sleeper"));
        QCOMPARE(applicationIdentifierOf(inherited.pid(), none, QStringLiteral("Class")),
                 QStringLiteral("Class"));
        QCOMPARE(applicationIdentifierOf(inherited.pid(), none, none), QStringLiteral("sleep"));
        QCOMPARE(applicationIdentifierOf(pid_t(999999), none, none), none);
    }
};

QTEST_GUILESS_MAIN(ApplicationIdentityTest)
#include "tst_applicationidentity.moc"

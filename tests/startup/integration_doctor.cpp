// The doctor as a user runs it, in the X11 headless session with a Wayland session's variables laid over it
// (the doctor reads only those of the Wayland side): what works there, what does not, and the steps to bind
// the toggle, which must be commands a shell takes as they are.
#include "support/ProgramUnderTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace cv::testing;

namespace {

struct DoctorRun {
    int exitCode = -1;
    QString out;
};

// The doctor of `program` under `changes` to the session's variables (an empty value unsets one).
DoctorRun doctor(const QList<std::pair<QString, QString>>& changes,
                 const QString& program = programUnderTest()) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : changes) {
        if (value.isEmpty()) {
            environment.remove(name);
        } else {
            environment.insert(name, value);
        }
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, {QStringLiteral("doctor")});
    process.waitForFinished(20000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

}  // namespace

// Prints, a line each, the words of the custom shortcut's command as GNOME's settings daemon splits it.
const QString commandAsGnomeSplitsIt = QStringLiteral(
    "from gi.repository import Gio, GLib\n"
    "settings = "
    "Gio.Settings.new_with_path(\"org.gnome.settings-daemon.plugins.media-keys.custom-keybinding\", "
    "\"/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/cindervault/\")\n"
    "print(\"\\n\".join(GLib.shell_parse_argv(settings.get_string(\"command\"))[1]))");

class DoctorIntegrationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void waylandSessionSaysWhatWorks_data() {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("panelLine");
        QTest::newRow("with XWayland") << qEnvironmentVariable("DISPLAY")
                                       << "  ok       XWayland (%1): the panel opens as an X11 window";
        QTest::newRow("without XWayland") << QString()
                                          << "  missing  XWayland: without it the panel is a Wayland "
                                             "window the compositor places";
    }
    void waylandSessionSaysWhatWorks() {
        QFETCH(QString, display);
        QFETCH(QString, panelLine);
        const DoctorRun run = doctor({{QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-7")},
                                      {QStringLiteral("DISPLAY"), display}});
        QVERIFY2(run.out.startsWith(
                     QStringLiteral("Wayland session\n  ok       WAYLAND_DISPLAY is set (wayland-7)\n")),
                 qPrintable(run.out));
        QVERIFY2(run.out.contains(panelLine.arg(display)), qPrintable(run.out));
        QVERIFY(run.out.contains(QStringLiteral("  ok       menus of native GTK 3 and Qt applications")));
        QVERIFY(run.out.contains(QStringLiteral("  missing  the double-tap gesture")));
        QVERIFY(run.out.contains(QStringLiteral("Binding the panel to a key\n")));
        QVERIFY(run.out.contains(
            QStringLiteral("  KDE Plasma 5.27 (System Settings → Workspace → Shortcuts → Shortcuts):\n")));
    }

    // The KDE steps follow whether the install's kglobalaccel file binds the key already.
    void kdeStepsFollowTheInstalledFile_data() {
        const QString entry =
            QStringLiteral(CINDERVAULT_BUILD_DATA_DIR "/kglobalaccel/" CINDERVAULT_APP_ID ".desktop");
        QTest::addColumn<QString>("dataFolders");
        QTest::addColumn<QString>("said");
        QTest::newRow("installed") << QStringLiteral(CINDERVAULT_BUILD_DATA_DIR)
                                   << "    Ctrl+Alt+Space opens the panel already (bound by " + entry +
                                          ");\n";
        QTest::newRow("not installed")
            << QStringLiteral("/nonexistent") << QStringLiteral("Add Command…,\n    command: ");
    }
    void kdeStepsFollowTheInstalledFile() {
        QFETCH(QString, dataFolders);
        QFETCH(QString, said);
        const DoctorRun run = doctor({{QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-7")},
                                      {QStringLiteral("XDG_DATA_HOME"), QStringLiteral("/nonexistent")},
                                      {QStringLiteral("XDG_DATA_DIRS"), dataFolders}});
        QVERIFY2(run.out.contains(said), qPrintable(run.out));
    }

    // The GNOME steps, run as printed against a real settings backend, leave a custom shortcut that runs
    // this very program's toggle, as GNOME splits its command: also from a folder whose name a shell would
    // split.
    void gnomeStepsMakeTheShortcut_data() {
        QTest::addColumn<QString>("folderName");
        QTest::newRow("as built") << QString();
        QTest::newRow("a folder with spaces") << QStringLiteral("my tools");
    }

    void gnomeStepsMakeTheShortcut() {
        QFETCH(QString, folderName);
        QTemporaryDir dir;
        QString program = programUnderTest();
        if (!folderName.isEmpty()) {
            QVERIFY(QDir(dir.path()).mkdir(folderName));
            program = dir.filePath(folderName + QStringLiteral("/cindervault"));
            QVERIFY(QFile::copy(programUnderTest(), program));
        }
        const DoctorRun run =
            doctor({{QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-7")}}, program);
        QStringList steps;
        for (const QString& line : run.out.split(u'\n')) {
            if (line.startsWith(QStringLiteral("    gsettings set "))) {
                steps << line.trimmed();
            }
        }
        QCOMPARE(steps.size(), 4);
        if (QProcess::execute(
                QStringLiteral("sh"),
                {QStringLiteral("-c"),
                 QStringLiteral(
                     "gsettings list-schemas | grep -qx org.gnome.settings-daemon.plugins.media-keys")}) !=
            0) {
            QSKIP("the GNOME settings daemon's schemas are not installed");
        }
        // The session's settings stay in memory per process: these commands share dconf's instead.
        const QString binding = QStringLiteral(
            "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:"
            "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/"
            "cindervault/");
        const QString script = QStringLiteral(
                                   "export GSETTINGS_BACKEND=dconf\n%1\n"
                                   "gsettings get org.gnome.settings-daemon.plugins.media-keys "
                                   "custom-keybindings\n"
                                   "for key in name binding; do gsettings get %2 $key; done\n"
                                   "/usr/bin/python3 -c '%3'")
                                   .arg(steps.join(u'\n'), binding, commandAsGnomeSplitsIt);
        QProcess shell;
        shell.start(QStringLiteral("sh"), {QStringLiteral("-ec"), script});
        QVERIFY(shell.waitForFinished(10000));
        QVERIFY2(shell.exitCode() == 0, shell.readAllStandardError().constData());
        QCOMPARE(
            QString::fromUtf8(shell.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
            (QStringList{"['/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/cindervault/']",
                         "'Cindervault'", "'<Control><Alt>space'", program, "toggle"}));
    }

    void x11SessionHasNoWaylandPart() {
        const DoctorRun run = doctor({{QStringLiteral("WAYLAND_DISPLAY"), QString()}});
        QVERIFY2(run.out.startsWith(QStringLiteral("Display and keyboard\n")), qPrintable(run.out));
        QVERIFY(!run.out.contains(QStringLiteral("Wayland")));
        QVERIFY(!run.out.contains(QStringLiteral("gsettings set org.gnome.settings-daemon")));
    }
};

QTEST_GUILESS_MAIN(DoctorIntegrationTest)
#include "integration_doctor.moc"

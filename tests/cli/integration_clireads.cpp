// What the command line says when a read cannot give the whole menu, against real applications in the
// headless session: one stopped, one showing a modal dialog our press opened, one whose toolkit is not on the
// accessibility bus; and the names --app knows an application by.
#include "support/LaunchedApplication.h"
#include "support/ProgramRun.h"
#include "support/ShellOutput.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace cv::testing;

namespace {

using Result = ProgramRun;

Result cindervault(const QStringList& arguments) {
    return runProgram(QStringLiteral(CINDERVAULT_CLI_PATH), arguments);
}

QStringList args(std::initializer_list<const char*> words) {
    QStringList list;
    for (const char* word : words) {
        list << QString::fromUtf8(word);
    }
    return list;
}

QString shell(const QString& command) {
    return shellOutput(command);
}

bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

}  // namespace

class CliReadsIntegrationTest : public QObject {
    Q_OBJECT
private:
    bool readable(const QString& name) {
        return cindervault({QStringLiteral("menus"), QStringLiteral("--app"), name}).exitCode == 0;
    }

private Q_SLOTS:
    // Exit status 4 and one line that names the application, for every command; the stopped application
    // costs one wait, and another application is read meanwhile without waiting on it.
    void aStoppedApplicationIsNotAnswering() {
        LaunchedApplication galculator(QStringLiteral("galculator"));
        LaunchedApplication mousepad(QStringLiteral("mousepad"));
        QVERIFY(LaunchedApplication::waitFor([&] { return readable(QStringLiteral("galculator")); }));
        QVERIFY(LaunchedApplication::waitFor([&] { return readable(QStringLiteral("mousepad")); }));
        ::kill(galculator.pid(), SIGSTOP);
        // Named by its window class: the name it registered with is not asked of a stopped application.
        const QString expected =
            QStringLiteral("cindervault: Galculator (pid %1) is not answering\n").arg(galculator.pid());
        for (const QStringList& command :
             {args({"menus", "--app", "galculator"}),
              args({"search", "about", "--app", "galculator", "--json"}),
              args({"run", "Help > About", "--pid"}) << QString::number(galculator.pid())}) {
            const Result result = cindervault(command);
            qInfo("%s: %lld ms", qPrintable(command.first()), result.ms);
            QCOMPARE(result.exitCode, 4);
            QCOMPARE(result.err, expected);
            QVERIFY(result.out.isEmpty());
            QVERIFY2(result.ms < 3000, "more than one wait");  // a bound, not a speed goal
        }
        const Result other = cindervault(args({"menus", "--app", "mousepad"}));
        qInfo("another application meanwhile: %lld ms", other.ms);
        QCOMPARE(other.exitCode, 0);
        QVERIFY(other.out.count(QLatin1Char('\n')) > 200);
        QVERIFY2(other.ms < 1000, "the stopped application held up another read");
        ::kill(galculator.pid(), SIGCONT);
        QVERIFY(LaunchedApplication::waitFor([&] { return readable(QStringLiteral("galculator")); }));
    }

    // The About dialog of a GTK application, opened by our press: the application answers while it is up,
    // and `run` ends only once the dialog is closed (its press is done with the application then), here by
    // a real Escape typed into it.
    void runWaitsForTheDialogItOpenedWhichTakesKeys() {
        LaunchedApplication galculator(QStringLiteral("galculator"));
        QVERIFY(LaunchedApplication::waitFor([&] { return readable(QStringLiteral("galculator")); }));
        QProcess run;
        run.start(QStringLiteral(CINDERVAULT_CLI_PATH), args({"run", "Help → About", "--app", "galculator"}));
        QVERIFY(LaunchedApplication::waitFor(
            [] { return !shell(QStringLiteral("xdotool search --name 'About galculator'")).isEmpty(); }));
        QVERIFY(LaunchedApplication::waitFor(
            [&] { return run.readAllStandardError().contains("opened a window; waiting for it to close"); }));
        QCOMPARE(run.state(), QProcess::Running);
        const Result meanwhile = cindervault(args({"menus", "--app", "galculator"}));
        qInfo("menus of an application showing the dialog our press opened: %lld ms", meanwhile.ms);
        QCOMPARE(meanwhile.exitCode, 0);

        shell(QStringLiteral("xdotool key Escape"));
        QVERIFY(run.waitForFinished(10000));
        QCOMPARE(run.exitCode(), 0);
        QVERIFY(shell(QStringLiteral("xdotool search --name 'About galculator'")).isEmpty());
        QVERIFY(readable(QStringLiteral("galculator")));
    }

    // KWrite fills some submenus only as they open (Tools → Mode, Highlighting, ...): a fresh read lists the
    // rest and says how many menus were not filled, with --json too; opening one on screen, as the advice
    // says, fills it for the next read.
    void menusNotYetFilledAreCountedAndOpeningOneFillsIt() {
        QTemporaryDir scratch;
        const QString document = scratch.filePath(QStringLiteral("notes.txt"));
        QVERIFY(writeFile(document, "hello\n"));
        LaunchedApplication kwrite(QStringLiteral("kwrite"), {document});
        const QRegularExpression warning(QStringLiteral(
            "^cindervault: kwrite \\(pid \\d+\\) fills (\\d+) of its menus only when opened: their items "
            "are missing; open each menu once, then try again\n$"));
        Result fresh;
        // Its document's menus (Tools among them) are built a moment after its window.
        QVERIFY(LaunchedApplication::waitFor(
            [&] {
                fresh = cindervault(args({"menus", "--app", "kwrite"}));
                return fresh.exitCode == 0 && fresh.out.contains(QStringLiteral("Tools → "));
            },
            std::chrono::seconds(20)));
        const QRegularExpressionMatch before = warning.match(fresh.err);
        QVERIFY2(before.hasMatch(), qPrintable(fresh.err));
        QVERIFY(before.captured(1).toInt() >= 3);
        QVERIFY(!fresh.out.contains(QStringLiteral("Tools → Mode → ")));
        const Result json = cindervault(args({"menus", "--app", "kwrite", "--json"}));
        QCOMPARE(json.exitCode, 0);
        QCOMPARE(json.err, fresh.err);
        QVERIFY(QJsonDocument::fromJson(json.out.toUtf8()).isArray());

        // Tools, then Mode by its mnemonic, opened on screen; then closed.
        shell(QStringLiteral(
            "xdotool search --onlyvisible --class kwrite | head -n 1 | xargs xdotool windowactivate --sync"));
        shell(QStringLiteral("xdotool key alt+t"));
        shell(QStringLiteral("xdotool key m"));
        Result after;
        QVERIFY(LaunchedApplication::waitFor([&] {
            after = cindervault(args({"menus", "--app", "kwrite"}));
            return after.out.contains(QStringLiteral("Tools → Mode → "));
        }));
        shell(QStringLiteral("xdotool key Escape Escape Escape"));
        const QRegularExpressionMatch fewer = warning.match(after.err);
        QVERIFY2(fewer.hasMatch(), qPrintable(after.err));
        QCOMPARE(fewer.captured(1).toInt(), before.captured(1).toInt() - 1);
    }

    // jEdit (Java Swing on the ATK bridge, registered under a name that changes with its window title): found
    // by the program its virtual machine runs, its check-box items listed, and the submenus it fills on
    // opening counted, without the advice to open them (what Java keeps of an opened menu was not found
    // reliable).
    void aJavaApplicationIsFoundAndItsCheckBoxItemsListed() {
        LaunchedApplication jedit(
            QStringLiteral("java"),
            {QStringLiteral("-Djava.library.path=/usr/lib/x86_64-linux-gnu/jni"),
             QStringLiteral(
                 "-Djavax.accessibility.assistive_technologies=org.GNOME.Accessibility.AtkWrapper"),
             QStringLiteral("-cp"),
             QStringLiteral("/usr/share/java/java-atk-wrapper.jar:/usr/share/jedit/jedit.jar"),
             QStringLiteral("org.gjt.sp.jedit.jEdit"), QStringLiteral("-nosplash"),
             QStringLiteral("-noserver"), QStringLiteral("-nosettings")});
        Result read;
        QVERIFY(LaunchedApplication::waitFor(
            [&] {
                read = cindervault(args({"menus", "--app", "jedit"}));
                return read.exitCode == 0 && read.out.contains(QStringLiteral("View → "));
            },
            std::chrono::seconds(40)));
        QVERIFY(read.out.contains(QStringLiteral("View → Toggle Line Numbers\n")));
        QVERIFY(read.out.contains(QStringLiteral("Search → Ignore Case\n")));
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^cindervault: .* \\(pid \\d+\\) fills \\d+ of its menus only when "
                                    "opened: their items are missing\n$"))
                     .match(read.err)
                     .hasMatch(),
                 qPrintable(read.err));
    }

    // An application in front whose toolkit offers no accessibility is named, with the reason.
    void anApplicationOffTheBusIsNamed() {
        LaunchedApplication galculator(QStringLiteral("galculator"));  // the bus has someone on it
        QVERIFY(LaunchedApplication::waitFor([&] { return readable(QStringLiteral("galculator")); }));
        QTemporaryDir scratch;
        const QString script = scratch.filePath(QStringLiteral("window.tcl"));
        QVERIFY(writeFile(script, "wm title . {Tk window}\nlabel .l -text hello\npack .l\n"));
        LaunchedApplication wish(QStringLiteral("wish"), {script});
        // Tk names no process on its window (no _NET_WM_PID): the X server tells whose it is.
        const QString window =
            QStringLiteral("$(xdotool search --onlyvisible --name 'Tk window' | head -n 1)");
        QVERIFY(
            LaunchedApplication::waitFor([&] { return !shell(QStringLiteral("echo ") + window).isEmpty(); }));
        shell(QStringLiteral("xdotool windowactivate --sync ") + window);
        const Result front = cindervault(args({"menus"}));
        QCOMPARE(front.exitCode, 3);
        QVERIFY2(
            front.err.contains(QStringLiteral("(pid %1) is not on the accessibility bus").arg(wish.pid())),
            qPrintable(front.err));
        // Named by --pid, it is read as well (another source might have its menus), and told the same way.
        const Result byPid = cindervault(args({"menus", "--pid"}) << QString::number(wish.pid()));
        QCOMPARE(byPid.exitCode, 3);
        QCOMPARE(lines(byPid.err).size(), 1);
        QVERIFY2(
            byPid.err.contains(QStringLiteral("(pid %1) is not on the accessibility bus").arg(wish.pid())),
            qPrintable(byPid.err));
    }

    // --app knows an application by its process name too (the Qt fixture started under another name
    // registers as "cv_menu_fixture").
    void appMatchesTheProcessName() {
        QTemporaryDir scratch;
        const QString renamed = scratch.filePath(QStringLiteral("notes-app"));
        QVERIFY(QFile::link(QStringLiteral(CINDERVAULT_FIXTURE_PATH), renamed));
        LaunchedApplication fixture(renamed);
        QVERIFY(LaunchedApplication::waitFor([&] { return readable(QStringLiteral("cv_menu_fixture")); }));
        const Result byProcess = cindervault(args({"menus", "--app", "NOTES-APP"}));
        QCOMPARE(byProcess.exitCode, 0);
        QCOMPARE(byProcess.out, cindervault(args({"menus", "--app", "cv_menu_fixture"})).out);
        // A word of a name will do where no whole name matches (a window class such as "libreoffice-writer").
        const Result byWord = cindervault(args({"menus", "--app", "notes"}));
        QCOMPARE(byWord.exitCode, 0);
        QCOMPARE(byWord.out, byProcess.out);
        const Result unknown = cindervault(args({"menus", "--app", "no-such-app"}));
        QCOMPARE(unknown.exitCode, 3);
        QCOMPARE(
            unknown.err,
            QStringLiteral("cindervault: no application named \"no-such-app\" on the accessibility bus\n"));
    }

private:
    static QStringList lines(const QString& text) {
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

QTEST_GUILESS_MAIN(CliReadsIntegrationTest)
#include "integration_clireads.moc"

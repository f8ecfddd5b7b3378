// X11Workspace against real GTK applications in a private X session (scripts/headless-session): a window
// manager first, then none. The functions run in order; withoutWindowManagerTheInputFocusCounts ends the
// window manager, and those after it run without one.
#include "platform/linux/x11/X11Workspace.h"
#include "support/DescribedApplication.h"
#include "support/LaunchedApplication.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdlib>
#include <future>
#include <memory>

#include <unistd.h>
#include <xcb/xcb.h>

using namespace cv;
using testing::described;

namespace {

// Output of a command-line X tool; none when it fails.
std::optional<QString> tool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QString output(const QString& program, const QStringList& arguments) {
    return tool(program, arguments).value_or(QString());
}

QList<quint32> windowIds(const QString& text) {
    QList<quint32> ids;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const QRegularExpressionMatch& match : id.globalMatch(text)) {
        ids.append(match.captured().toUInt(nullptr, 16));
    }
    return ids;
}

QString hex(quint32 window) {
    return QStringLiteral("0x") + QString::number(window, 16);
}

// The window xdotool reports, by one of its get* commands.
quint32 xdotoolWindow(const QString& command) {
    return output(QStringLiteral("xdotool"), {command}).toUInt();
}

// The windows in _NET_CLIENT_LIST whose _NET_WM_PID is `pid`, in the order they were mapped.
QList<quint32> managedWindowsOf(qint64 pid) {
    const QString pidText = QStringLiteral(" = ") + QString::number(pid);
    const QString list =
        output(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
    QList<quint32> windows;
    for (const quint32 window : windowIds(list)) {
        if (output(QStringLiteral("xprop"),
                   {QStringLiteral("-id"), hex(window), QStringLiteral("_NET_WM_PID")})
                .trimmed()
                .endsWith(pidText)) {
            windows.append(window);
        }
    }
    return windows;
}

// The window manager of this session: the openbox process that shares this process's private runtime
// directory (scripts/headless-session gives each session its own).
std::optional<pid_t> windowManagerProcess() {
    const QByteArray tag = "XDG_RUNTIME_DIR=" + qgetenv("XDG_RUNTIME_DIR");
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        QFile command(QStringLiteral("/proc/%1/comm").arg(entry));
        QFile environment(QStringLiteral("/proc/%1/environ").arg(entry));
        if (command.open(QIODevice::ReadOnly) && command.readAll() == "openbox\n" &&
            environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(tag)) {
            return pid_t(entry.toInt());
        }
    }
    return std::nullopt;
}

// Whether the process has ended (a zombie has).
bool processEnded(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

bool windowManagerRunning() {
    const QList<quint32> check = windowIds(output(
        QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}));
    return !check.isEmpty() && tool(QStringLiteral("xprop"), {QStringLiteral("-id"), hex(check.first())});
}

// A window of this process on a server without a window manager, given the input focus.
class FocusedWindow {
public:
    explicit FocusedWindow(const QByteArray& display)
        : connection_(xcb_connect(display.constData(), nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const xcb_window_t window = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const QByteArray name("_NET_WM_PID");
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, quint16(name.size()), name.constData()), nullptr);
        const quint32 pid = quint32(getpid());
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom->atom, XCB_ATOM_CARDINAL, 32, 1,
                            &pid);
        std::free(atom);
        xcb_map_window(connection_, window);
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
        // A round trip: everything above has been done once it answers.
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    ~FocusedWindow() { xcb_disconnect(connection_); }
    FocusedWindow(const FocusedWindow&) = delete;
    FocusedWindow& operator=(const FocusedWindow&) = delete;

private:
    xcb_connection_t* connection_;
};

struct TestApp {
    QString program;
    QString identifier;
    QString name;
    std::unique_ptr<QProcess> process;
    QList<quint32> windows;  // the first one mapped first

    quint32 window() const { return windows.value(0); }

    pid_t pid() const { return pid_t(process->processId()); }
};

}  // namespace

class X11WorkspaceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void frontmostIsTheActiveWindowsApplication_data();
    void frontmostIsTheActiveWindowsApplication();
    void nameHookIsAskedFirst();
    void observerHearsEachSwitchOnce();
    void activateBringsTheApplicationForward();
    void withoutWindowManagerTheInputFocusCounts();
    void windowFocusedAsItAppearsIsReported();
    void unreachableDisplayAnswersNone();
    void serverGoneAnswersNone();

private:
    TestApp& app(const QString& program) { return program == apps_[0].program ? apps_[0] : apps_[1]; }
    void activateWithXdotool(const TestApp& app) { activateWithXdotool(app.window()); }
    void activateWithXdotool(quint32 window) {
        QVERIFY(tool(QStringLiteral("xdotool"),
                     {QStringLiteral("windowactivate"), QStringLiteral("--sync"), hex(window)}));
    }
    void focusWithXdotool(const TestApp& app) {
        const quint32 window = app.window();
        QVERIFY(tool(QStringLiteral("xdotool"),
                     {QStringLiteral("windowfocus"), QStringLiteral("--sync"), hex(window)}));
    }
    // The watch has taken every event the server sent so far: the query's round trip takes them in, and the
    // drain it asks for hands them over.
    void letTheWatchCatchUp() {
        workspace_->frontmostApplication();
        QCoreApplication::sendPostedEvents();
    }
    pid_t frontmostPid() {
        const std::optional<RunningApplication> front = workspace_->frontmostApplication();
        return front ? front->processIdentifier : 0;
    }

    QTemporaryDir home_;
    TestApp apps_[2] = {
        {QStringLiteral("galculator"), QStringLiteral("Galculator"), QStringLiteral("Galculator"), {}, {}},
        {QStringLiteral("mousepad"),
         QStringLiteral("org.xfce.mousepad"),
         QStringLiteral("Mousepad"),
         {},
         {}}};
    std::unique_ptr<X11Workspace> workspace_;
};

void X11WorkspaceTest::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"),
             "run inside a private X session (scripts/headless-session)");
    QVERIFY2(windowManagerRunning(), "the session needs a window manager");
    QVERIFY(home_.isValid());
    // The applications keep their settings in a scratch home and stay off the accessibility bus.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("HOME"), home_.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral(".cache")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral(".local/share")));
    QVERIFY(QDir(home_.path()).mkpath(QStringLiteral(".config")));

    for (TestApp& app : apps_) {
        app.process = std::make_unique<QProcess>();
        app.process->setProcessEnvironment(environment);
        app.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.process->setStandardOutputFile(QProcess::nullDevice());
        app.process->start(app.program, {});
        QVERIFY2(app.process->waitForStarted(), qPrintable(app.program));
    }
    for (TestApp& app : apps_) {
        QTRY_VERIFY_WITH_TIMEOUT(!(app.windows = managedWindowsOf(app.process->processId())).isEmpty(),
                                 15000);
    }
    // Mousepad started again opens a second window in the running process.
    TestApp& editor = app(QStringLiteral("mousepad"));
    QProcess again;
    again.setProcessEnvironment(environment);
    again.start(editor.program, {QStringLiteral("--opening-mode=window")});
    QVERIFY(again.waitForFinished(10000));
    QTRY_COMPARE_WITH_TIMEOUT((editor.windows = managedWindowsOf(editor.process->processId())).size(), 2,
                              15000);
    workspace_ = std::make_unique<X11Workspace>();
    QVERIFY(workspace_->connected());
}

void X11WorkspaceTest::cleanupTestCase() {
    for (TestApp& app : apps_) {
        if (app.process) {
            app.process->terminate();
            if (!app.process->waitForFinished(3000)) {
                app.process->kill();
                app.process->waitForFinished(3000);
            }
        }
    }
}

void X11WorkspaceTest::frontmostIsTheActiveWindowsApplication_data() {
    QTest::addColumn<QString>("program");
    QTest::newRow("WM_CLASS only") << QStringLiteral("galculator");
    QTest::newRow("GTK application id") << QStringLiteral("mousepad");
    QTest::newRow("back to the first") << QStringLiteral("galculator");
}

void X11WorkspaceTest::frontmostIsTheActiveWindowsApplication() {
    QFETCH(QString, program);
    const TestApp& front = app(program);
    activateWithXdotool(front);

    const QString expected = described(RunningApplication{front.pid(), front.name, front.identifier});
    QCOMPARE(described(workspace_->frontmostApplication()), expected);
    // Any thread may ask.
    QCOMPARE(described(
                 std::async(std::launch::async, [this] { return workspace_->frontmostApplication(); }).get()),
             expected);
}

void X11WorkspaceTest::nameHookIsAskedFirst() {
    const TestApp& calculator = app(QStringLiteral("galculator"));
    activateWithXdotool(calculator);
    QList<pid_t> asked;
    bool askedOnMainThread = false;
    QMutex mutex;
    workspace_->setNameForPid([&](pid_t pid) -> std::optional<QString> {
        QMutexLocker lock(&mutex);
        asked.append(pid);
        askedOnMainThread =
            askedOnMainThread || QThread::currentThread() == QCoreApplication::instance()->thread();
        return pid == calculator.pid() ? std::optional(QStringLiteral("Calculator")) : std::nullopt;
    });

    // The main thread never waits for the hook: it is answered by the windows until the name is known.
    const std::optional<RunningApplication> first = workspace_->frontmostApplication();
    QVERIFY(first->localizedName == QStringLiteral("Galculator") ||
            first->localizedName == QStringLiteral("Calculator"));
    QVERIFY(testing::LaunchedApplication::waitFor(
        [&] { return workspace_->frontmostApplication()->localizedName == QStringLiteral("Calculator"); }));
    const std::optional<RunningApplication> named = workspace_->frontmostApplication();
    // Another thread is answered at once, by the hook when the name is not known yet.
    activateWithXdotool(app(QStringLiteral("mousepad")));
    const std::optional<RunningApplication> unnamed =
        std::async(std::launch::async, [this] { return workspace_->frontmostApplication(); }).get();
    workspace_->setNameForPid({});

    QMutexLocker lock(&mutex);
    QVERIFY(!askedOnMainThread);
    QVERIFY(asked.contains(calculator.pid()));
    QVERIFY(asked.contains(app(QStringLiteral("mousepad")).pid()));
    QVERIFY(!asked.contains(getpid()));
    QCOMPARE(named->bundleIdentifier, QStringLiteral("Galculator"));
    QCOMPARE(unnamed->localizedName, QStringLiteral("Mousepad"));
}

void X11WorkspaceTest::observerHearsEachSwitchOnce() {
    const TestApp& calculator = app(QStringLiteral("galculator"));
    const TestApp& editor = app(QStringLiteral("mousepad"));
    activateWithXdotool(editor);
    // A workspace of its own: what is in front when it starts is no switch.
    X11Workspace workspace;
    QList<RunningApplication> reports;
    workspace.setActivationObserver([&reports](const RunningApplication& app) { reports.append(app); });

    activateWithXdotool(calculator);
    QTRY_COMPARE(reports.size(), 1);
    QCOMPARE(reports[0], (RunningApplication{calculator.pid(), calculator.name, calculator.identifier}));
    activateWithXdotool(editor);
    QTRY_COMPARE(reports.size(), 2);
    QCOMPARE(reports[1], (RunningApplication{editor.pid(), editor.name, editor.identifier}));
    // Another window of the same application is no switch: the next report is the next application's.
    activateWithXdotool(editor.windows[1]);
    activateWithXdotool(editor.windows[0]);
    activateWithXdotool(calculator);
    QTRY_VERIFY(reports.size() > 2);
    QCOMPARE(reports[2].processIdentifier, calculator.pid());
}

void X11WorkspaceTest::activateBringsTheApplicationForward() {
    const TestApp& calculator = app(QStringLiteral("galculator"));
    const TestApp& editor = app(QStringLiteral("mousepad"));
    // Of the editor's windows, the one in front last comes back.
    activateWithXdotool(editor.windows[0]);
    activateWithXdotool(editor.windows[1]);
    activateWithXdotool(calculator);

    workspace_->activate(RunningApplication{editor.pid(), std::nullopt, std::nullopt});
    QTRY_COMPARE(xdotoolWindow(QStringLiteral("getactivewindow")), editor.windows[1]);
    QCOMPARE(frontmostPid(), editor.pid());
    workspace_->activate(RunningApplication{calculator.pid(), std::nullopt, std::nullopt});
    QTRY_COMPARE(xdotoolWindow(QStringLiteral("getactivewindow")), calculator.window());
}

void X11WorkspaceTest::withoutWindowManagerTheInputFocusCounts() {
    const TestApp& calculator = app(QStringLiteral("galculator"));
    const TestApp& editor = app(QStringLiteral("mousepad"));
    activateWithXdotool(editor);
    const std::optional<pid_t> manager = windowManagerProcess();
    QVERIFY(manager);
    QVERIFY(tool(QStringLiteral("openbox"), {QStringLiteral("--exit")}));
    // Its check window goes first; it hands its windows back to the root and leaves the focus to the
    // pointer after that. Only its end says that it has done all of it.
    QTRY_VERIFY_WITH_TIMEOUT(processEnded(*manager), 10000);
    QVERIFY(!windowManagerRunning());
    // What makes this case: the window manager left its properties behind, naming the editor.
    QCOMPARE(windowIds(output(QStringLiteral("xprop"),
                              {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")})),
             QList<quint32>{editor.window()});

    // The workspace made while the window manager ran follows its windows back to the root. The editor is
    // in front to begin with, as far as the watch knows.
    focusWithXdotool(editor);
    QCOMPARE(frontmostPid(), editor.pid());
    letTheWatchCatchUp();
    QList<RunningApplication> reports;
    workspace_->setActivationObserver([&reports](const RunningApplication& app) { reports.append(app); });
    focusWithXdotool(calculator);
    QCOMPARE(frontmostPid(), calculator.pid());
    QTRY_COMPARE(reports.size(), 1);
    QCOMPARE(reports[0].processIdentifier, calculator.pid());
    focusWithXdotool(editor);
    QCOMPARE(frontmostPid(), editor.pid());
    QTRY_COMPARE(reports.size(), 2);
    QCOMPARE(reports[1].processIdentifier, editor.pid());

    workspace_->activate(RunningApplication{calculator.pid(), std::nullopt, std::nullopt});
    QTRY_COMPARE(xdotoolWindow(QStringLiteral("getwindowfocus")), calculator.window());
    QCOMPARE(frontmostPid(), calculator.pid());
    workspace_->setActivationObserver({});
}

void X11WorkspaceTest::windowFocusedAsItAppearsIsReported() {
    letTheWatchCatchUp();
    QList<RunningApplication> reports;
    workspace_->setActivationObserver([&reports](const RunningApplication& app) { reports.append(app); });
    // Created, mapped and focused before the event loop runs again: the focus has moved before the watch
    // hears of the window, let alone watches its focus.
    const FocusedWindow window(qgetenv("DISPLAY"));
    QTRY_COMPARE(reports.size(), 1);
    QCOMPARE(reports[0].processIdentifier, getpid());
    workspace_->setActivationObserver({});
}

void X11WorkspaceTest::unreachableDisplayAnswersNone() {
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    auto withoutDisplay = std::make_unique<X11Workspace>();
    qputenv("DISPLAY", display);
    // No server listens on this local socket.
    auto unreachable = std::make_unique<X11Workspace>(QByteArrayLiteral(":4093"));

    for (X11Workspace* workspace : {withoutDisplay.get(), unreachable.get()}) {
        QVERIFY(!workspace->connected());
        workspace->setActivationObserver([](const RunningApplication&) { QFAIL("no observer call"); });
        QCOMPARE(workspace->frontmostApplication(), std::nullopt);
        workspace->activate(
            RunningApplication{app(QStringLiteral("mousepad")).pid(), std::nullopt, std::nullopt});
        QCoreApplication::processEvents();  // without a connection, nothing but posted work could call
    }
}

void X11WorkspaceTest::serverGoneAnswersNone() {
    QProcess server;
    server.start(
        QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
         QStringLiteral("640x480x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 10000);
    const QByteArray display = ':' + server.readLine().trimmed();
    const FocusedWindow window(display);
    X11Workspace workspace(display);
    QVERIFY(workspace.connected());
    QList<RunningApplication> reports;
    workspace.setActivationObserver([&reports](const RunningApplication& app) { reports.append(app); });
    QCOMPARE(workspace.frontmostApplication()->processIdentifier, getpid());

    server.kill();
    QVERIFY(server.waitForFinished(5000));
    QCOMPARE(workspace.frontmostApplication(), std::nullopt);
    workspace.activate(RunningApplication{getpid(), std::nullopt, std::nullopt});
    // One pass of the event loop: the watch meets the closed connection and runs the drains asked above.
    QCoreApplication::processEvents();
    QVERIFY(reports.isEmpty());
}

QTEST_GUILESS_MAIN(X11WorkspaceTest)
#include "integration_x11workspace.moc"

// The application in front in the Wayland session (Weston nested in Xvfb): two native GTK 3 applications
// (GDK_BACKEND=wayland), the focus moved between them by Weston itself (a new window takes it, Super+Tab
// switches, the window in front quits and the other gets it back), followed by AtspiWorkspace and by
// `cindervault menus`.
#include "platform/linux/atspi/AtspiBus.h"
#include "platform/linux/atspi/AtspiWorkspace.h"
#include "platform/linux/x11/X11Workspace.h"
#include "support/LaunchedApplication.h"
#include "support/ProgramRun.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QTest>

#include <future>
#include <memory>

using namespace cv;
using testing::LaunchedApplication;

namespace {

pid_t pidOf(const std::optional<RunningApplication>& app) {
    return app ? app->processIdentifier : 0;
}

testing::ProgramRun menusInFront() {
    return testing::runProgram(QStringLiteral(CINDERVAULT_CLI_PATH), {QStringLiteral("menus")});
}

// Whether some client registered for window activations with the registry: applications started from
// then on send them.
bool activationsRegistered() {
    return std::async(std::launch::async,
                      [] {
                          std::optional<QDBusConnection> bus =
                              atspi::AtspiBus::connection(QStringLiteral("test-registry"));
                          if (!bus) {
                              return false;
                          }
                          const QDBusMessage reply = bus->call(
                              QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
                                                             QStringLiteral("/org/a11y/atspi/registry"),
                                                             QStringLiteral("org.a11y.atspi.Registry"),
                                                             QStringLiteral("GetRegisteredEvents")),
                              QDBus::Block, 2000);
                          if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                              return false;
                          }
                          const QDBusArgument listeners = reply.arguments().first().value<QDBusArgument>();
                          listeners.beginArray();
                          while (!listeners.atEnd()) {
                              QString client;
                              QString event;
                              listeners.beginStructure();
                              listeners >> client >> event;
                              listeners.endStructure();
                              // The registry keeps it as "Window:Activate:".
                              if (event.startsWith(QLatin1String("window:activate"), Qt::CaseInsensitive)) {
                                  return true;
                              }
                          }
                          return false;
                      })
        .get();
}

}  // namespace

class WaylandFrontmostTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(qEnvironmentVariableIsSet("WAYLAND_DISPLAY"),
                 "run inside the Wayland session (scripts/headless-session --wayland)");
        QCOMPARE(qgetenv("GDK_BACKEND"), QByteArray("wayland"));
        clock_.start();
        workspace_ = std::make_unique<AtspiWorkspace>();
        workspace_->setActivationObserver([this](const RunningApplication& app) {
            told_.append(app.processIdentifier);
            toldAtMs_ = clock_.elapsed();
        });
        QVERIFY(LaunchedApplication::waitFor(activationsRegistered));
        qInfo("registered for window activations %lld ms after construction", clock_.elapsed());
    }

    // Weston focuses a new window; closing the one in front gives the focus to the other. Each change is
    // heard once, and the command line reads the application in front without being told which.
    void focusChangesAreFollowed() {
        qint64 sinceMs = clock_.elapsed();
        LaunchedApplication calculator(QStringLiteral("galculator"));
        QVERIFY(waitUntilInFront(calculator.pid()));
        qInfo("galculator in front %lld ms after its start", toldAtMs_ - sinceMs);
        QVERIFY(menusInFront().out.contains(QStringLiteral("View → Paper Mode")));

        sinceMs = clock_.elapsed();
        auto editor = std::make_unique<LaunchedApplication>(QStringLiteral("mousepad"));
        const pid_t editorPid = editor->pid();
        QVERIFY(waitUntilInFront(editorPid));
        qInfo("mousepad in front %lld ms after its start", toldAtMs_ - sinceMs);
        const testing::ProgramRun menus = menusInFront();
        qInfo("cindervault menus: %lld ms", menus.ms);
        QCOMPARE(menus.exitCode, 0);
        QVERIFY2(menus.out.contains(QStringLiteral("File → New Window")), qPrintable(menus.out + menus.err));
        QVERIFY(!menus.out.contains(QStringLiteral("View → Paper Mode")));
        // Native clients: XWayland's X11 answer does not know them.
        QVERIFY(!std::async(std::launch::async, [editorPid] {
                     return X11Workspace().applicationWithProcess(editorPid);
                 }).get());

        // Weston's own switch (Super+Tab), as a user moves the focus.
        sinceMs = clock_.elapsed();
        QVERIFY(typeOnSeat(QStringLiteral("super+Tab")));
        QVERIFY(waitUntilInFront(calculator.pid()));
        qInfo("galculator in front %lld ms after Super+Tab", toldAtMs_ - sinceMs);
        QVERIFY(menusInFront().out.contains(QStringLiteral("View → Paper Mode")));
        QVERIFY(typeOnSeat(QStringLiteral("super+Tab")));
        QVERIFY(waitUntilInFront(editorPid));

        // Ctrl+Q reaches the client Weston focuses; once its window is gone, Weston focuses the other.
        sinceMs = clock_.elapsed();
        QVERIFY(typeOnSeat(QStringLiteral("ctrl+q")));
        QVERIFY(LaunchedApplication::waitFor([&] { return !editor->isRunning(); }));
        qInfo("mousepad ended within %lld ms", clock_.elapsed() - sinceMs);
        QVERIFY(waitUntilInFront(calculator.pid()));
        qInfo("galculator back in front %lld ms after mousepad was told to quit", toldAtMs_ - sinceMs);
        QVERIFY(menusInFront().out.contains(QStringLiteral("View → Paper Mode")));
        QCOMPARE(told_,
                 (QList<pid_t>{calculator.pid(), editorPid, calculator.pid(), editorPid, calculator.pid()}));
    }

private:
    // Keys typed on the Xvfb display, where Weston's seat reads them.
    static bool typeOnSeat(const QString& keys) {
        return LaunchedApplication::runToEnd(
            QStringLiteral("env"),
            {QStringLiteral("DISPLAY=") + qEnvironmentVariable("CINDERVAULT_HEADLESS_DISPLAY"),
             QStringLiteral("xdotool"), QStringLiteral("key"), keys});
    }
    // Runs the event loop until the main thread's answer, and the last report, is `pid`.
    bool waitUntilInFront(pid_t pid) {
        return LaunchedApplication::waitFor([&] {
            return pidOf(workspace_->frontmostApplication()) == pid && !told_.isEmpty() &&
                   told_.last() == pid;
        });
    }

    std::unique_ptr<AtspiWorkspace> workspace_;
    QList<pid_t> told_;
    QElapsedTimer clock_;
    qint64 toldAtMs_ = 0;
};

QTEST_GUILESS_MAIN(WaylandFrontmostTest)
#include "integration_wayland_frontmost.moc"

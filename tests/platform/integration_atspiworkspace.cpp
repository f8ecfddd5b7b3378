// AtspiWorkspace against real GTK applications in the private X session, brought to the front by the window
// manager (xdotool windowactivate): its answer is the X11 workspace's, and its observer hears each switch.
#include "platform/linux/atspi/AtspiAccessibility.h"
#include "platform/linux/atspi/AtspiWorkspace.h"
#include "platform/linux/x11/X11Workspace.h"
#include "support/DescribedApplication.h"
#include "support/LaunchedApplication.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <future>
#include <memory>

using namespace cv;
using testing::described;
using testing::LaunchedApplication;

namespace {

pid_t pidOf(const std::optional<RunningApplication>& app) {
    return app ? app->processIdentifier : 0;
}

// A visible window of the process, waited for by xdotool; empty when none came.
QString windowOf(pid_t pid) {
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--pid"), QString::number(pid)});
    if (!search.waitForFinished(15000)) {
        search.kill();
        search.waitForFinished();
        return {};
    }
    return QString::fromLatin1(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).value(0);
}

template <typename Query>
std::optional<RunningApplication> offMainThread(Query query) {
    return std::async(std::launch::async, query).get();
}

}  // namespace

class AtspiWorkspaceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        calculator_ = std::make_unique<LaunchedApplication>(QStringLiteral("galculator"));
        editor_ = std::make_unique<LaunchedApplication>(QStringLiteral("mousepad"));
        for (const auto* app : {calculator_.get(), editor_.get()}) {
            const QString window = windowOf(app->pid());
            QVERIFY2(!window.isEmpty(), "the application showed no window");
            windows_.insert(app->pid(), window);
        }
        x11_.setNameForPid([this](pid_t pid) { return accessibility_.applicationName(pid); });
        activate(calculator_->pid());

        QElapsedTimer sinceStart;
        sinceStart.start();
        workspace_ = std::make_unique<AtspiWorkspace>();
        clock_.start();
        workspace_->setActivationObserver([this](const RunningApplication& app) {
            told_.append(app);
            toldAtMs_ = clock_.elapsed();
        });
        // The main thread is answered without waiting: none until the answer asked in the background came.
        QVERIFY(LaunchedApplication::waitFor([&] { return pidOf(workspace_->frontmostApplication()) != 0; }));
        qInfo("first answer on the main thread %lld ms after construction", toldAtMs_);
        QCOMPARE(pidOf(workspace_->frontmostApplication()), calculator_->pid());
        QCOMPARE(told_.size(), 1);  // the first answer is news to the observer too
    }

    void cleanupTestCase() {
        workspace_.reset();
        editor_.reset();
        calculator_.reset();
    }

    void answerFollowsTheWindowManager_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("GTK application id") << QStringLiteral("mousepad");
        QTest::newRow("window class only") << QStringLiteral("galculator");
        QTest::newRow("again") << QStringLiteral("mousepad");
    }

    // Each switch is heard once, with the application the X11 workspace names, on every thread.
    void answerFollowsTheWindowManager() {
        QFETCH(QString, program);
        const pid_t pid = program == QLatin1String("galculator") ? calculator_->pid() : editor_->pid();
        const qsizetype toldBefore = told_.size();
        const qint64 switchedAtMs = clock_.elapsed();
        activate(pid);
        QVERIFY(
            LaunchedApplication::waitFor([&] { return pidOf(workspace_->frontmostApplication()) == pid; }));
        qInfo("%s in front on the main thread %lld ms after xdotool started", qPrintable(program),
              toldAtMs_ - switchedAtMs);

        const QString x11 = described(offMainThread([this] { return x11_.frontmostApplication(); }));
        qInfo("%s", qPrintable(x11));
        QCOMPARE(described(offMainThread([this] { return workspace_->frontmostApplication(); })), x11);
        QCOMPARE(described(workspace_->frontmostApplication()), x11);
        QCOMPARE(told_.size(), toldBefore + 1);
        QCOMPARE(described(told_.last()), x11);
    }

    // The application in front again is no switch.
    void activatingTheSameApplicationAgainIsNotReported() {
        const pid_t front = pidOf(workspace_->frontmostApplication());
        QVERIFY(front != 0);
        const qsizetype toldBefore = told_.size();
        activate(front);
        // A switch away and back is one report each: the second shows the first had been taken in.
        const pid_t other = front == calculator_->pid() ? editor_->pid() : calculator_->pid();
        activate(other);
        QVERIFY(
            LaunchedApplication::waitFor([&] { return pidOf(workspace_->frontmostApplication()) == other; }));
        QCOMPARE(told_.size(), toldBefore + 1);
        QCOMPARE(pidOf(told_.last()), other);
    }

private:
    void activate(pid_t pid) {
        QVERIFY(LaunchedApplication::runToEnd(
            QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), windows_.value(pid)}));
    }

    AtspiAccessibility accessibility_;
    X11Workspace x11_;
    std::unique_ptr<LaunchedApplication> calculator_;
    std::unique_ptr<LaunchedApplication> editor_;
    QHash<pid_t, QString> windows_;
    std::unique_ptr<AtspiWorkspace> workspace_;
    QList<RunningApplication> told_;
    QElapsedTimer clock_;
    qint64 toldAtMs_ = 0;
};

QTEST_GUILESS_MAIN(AtspiWorkspaceTest)
#include "integration_atspiworkspace.moc"

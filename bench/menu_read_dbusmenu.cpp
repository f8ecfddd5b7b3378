// Reading an application's menus over com.canonical.dbusmenu: the dbusmenu source's whole read (the registrar
// asked, the owner checked, the layout read, every submenu shown and the layout read again, the items made)
// against its floor, one GetLayout call of the whole layout to the same menu, in the same run.
// Run inside a desktop session, e.g.: scripts/headless-session build/release/bench/bench_menu_read_dbusmenu
// It starts our test registrar (tests/fixtures/menu_registrar.py) before the applications, so that they
// export their menus.
#include "menu/MenuTreeItems.h"
#include "platform/linux/dbusmenu/DbusmenuLayout.h"
#include "platform/linux/dbusmenu/DbusmenuSource.h"
#include "platform/linux/x11/X11TopWindowLookup.h"
#include "support/MenuRegistrar.h"

#include "OffMainThread.h"

#include <benchmark/benchmark.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

using namespace cv;

namespace {

// The menu the registrar lists for `pid`: its service and path; empty when there is none.
std::pair<QString, QString> menuOf(pid_t pid) {
    for (const auto& [window, service, path] : testing::registrations()) {
        if (testing::ownerOf(service) == pid) {
            return {service, path};
        }
    }
    return {};
}

// Starts a program and waits until the source reads at least `items` items of it.
std::unique_ptr<QProcess> launch(DbusmenuSource& source, const QString& program, const QStringList& arguments,
                                 qsizetype items) {
    auto process = std::make_unique<QProcess>();
    process->start(program, arguments);
    if (!process->waitForStarted(5000)) {
        return nullptr;
    }
    const RunningApplication app{pid_t(process->processId()), QStringLiteral("App"), std::nullopt};
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        const std::variant<MenuTree, AXError> read = source.readMenuTree(app);
        if (const MenuTree* tree = std::get_if<MenuTree>(&read);
            tree && MenuTreeItems::of(*tree, app, {}).items.size() >= items) {
            return process;
        }
        QThread::msleep(200);
    }
    return nullptr;
}

void wholeRead(benchmark::State& state, DbusmenuSource* source, pid_t pid) {
    const RunningApplication app{pid, QStringLiteral("App"), std::nullopt};
    qsizetype items = 0;
    for (auto _ : state) {
        const std::variant<MenuTree, AXError> read = source->readMenuTree(app);
        const MenuTree* tree = std::get_if<MenuTree>(&read);
        items = tree ? MenuTreeItems::of(*tree, app, {}).items.size() : 0;
    }
    state.counters["items"] = double(items);
}

void oneGetLayout(benchmark::State& state, QString service, QString path) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, dbusmenu::menuInterface, QStringLiteral("GetLayout"));
    call << 0 << -1 << dbusmenu::readProperties();
    qsizetype nodes = 0;
    for (auto _ : state) {
        const QDBusMessage reply = bus.call(call);
        dbusmenu::LayoutBudget budget;
        const std::optional<dbusmenu::LayoutNode> layout =
            reply.arguments().size() == 2 ? dbusmenu::readLayout(reply.arguments().at(1), budget)
                                          : std::nullopt;
        nodes = layout ? dbusmenu::LayoutBudget{}.nodesLeft - budget.nodesLeft : 0;
    }
    state.counters["nodes"] = double(nodes);
}

// Everything that reaches the bus runs off the main thread, which may not wait on another process.
void run(int argc, char** argv) {
    QProcess registrar;
    registrar.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(CINDERVAULT_MENU_REGISTRAR_PATH)});
    if (!registrar.waitForReadyRead(10000) || !registrar.readLine().startsWith("ready")) {
        qWarning("the test registrar did not start");
        return;
    }
    DbusmenuSource source(x11TopWindowLookup());
    QTemporaryDir scratch;
    const QString document = scratch.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(document);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("hello\n");
        }
    }
    const QString fixture =
        qEnvironmentVariable("CINDERVAULT_FIXTURE", QStringLiteral(CINDERVAULT_FIXTURE_PATH));
    struct Target {
        const char* name;
        QString program;
        QStringList arguments;
        qsizetype items;  // read once it lists this many: its menus are built
    };
    const Target targets[] = {
        {"qt_fixture", fixture, {}, 17},
        {"qt_fixture_2000", fixture, {QStringLiteral("--items"), QStringLiteral("2000")}, 2017},
        {"kwrite", QStringLiteral("kwrite"), {document}, 900},
    };
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const Target& target : targets) {
        std::unique_ptr<QProcess> process = launch(source, target.program, target.arguments, target.items);
        if (!process) {
            qWarning("could not read the menus of %s (%s) through the registrar", target.name,
                     qPrintable(target.program));
            continue;
        }
        const pid_t pid = pid_t(process->processId());
        const auto [service, path] = menuOf(pid);
        benchmark::RegisterBenchmark((std::string("dbusmenu_whole/") + target.name).c_str(), wholeRead,
                                     &source, pid)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
        benchmark::RegisterBenchmark((std::string("one_getlayout/") + target.name).c_str(), oneGetLayout,
                                     service, path)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
        processes.push_back(std::move(process));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& process : processes) {
        process->terminate();
        process->waitForFinished(3000);
    }
    registrar.terminate();
    registrar.waitForFinished(3000);
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runOffMainThread(argc, argv, run);
}

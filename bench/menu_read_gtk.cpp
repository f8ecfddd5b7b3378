// bench_menu_read's gtk cases: the gtk source's whole read of an application's exported menu model (finding
// it through the X11 window, checking its owner, describing the actions, every Start round, building the
// items) against the floor of one org.gtk.Menus.Start call of the menu bar's first group. Of our
// GtkApplication fixture, and of LibreOffice Writer (gtk3 plugin) when it is installed.
#include "menu_read_cases.h"
#include "platform/linux/menumodel/GtkSessionBus.h"
#include "support/GtkMenuReads.h"

#include <benchmark/benchmark.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <memory>

using namespace cv;

namespace {

struct Target {
    std::string name;
    pid_t pid = 0;
    gtkmenu::GtkMenuAddress address;
};

struct GtkBench {
    X11GtkMenuWindows windows;
    GtkMenuModelSource source{x11GtkMenuLookup(windows)};
    std::vector<std::unique_ptr<QProcess>> processes;
    std::vector<pid_t> officePids;  // Writer's office process, which its launcher does not stop
    std::unique_ptr<QTemporaryDir> profile;
};

QString commandOutput(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

qsizetype itemCount(GtkMenuModelSource& source, pid_t pid) {
    const RunningApplication app{pid, QStringLiteral("App"), std::nullopt};
    const auto read = source.readMenuTree(app);
    const auto* tree = std::get_if<MenuTree>(&read);
    return tree ? MenuTreeItems::of(*tree, app, {0, ShortcutStyle::Desktop}).items.size() : 0;
}

void wholeRead(benchmark::State& state, GtkBench* bench, pid_t pid) {
    qsizetype items = 0;
    for (auto _ : state) {
        items = itemCount(bench->source, pid);
    }
    state.counters["items"] = double(items);
}

// Every group of the menu bar's model, as a whole read subscribes to them level by level.
QList<quint32> allGroups(const gtkmenu::GtkMenuAddress& address) {
    QDBusConnection connection = gtkmenu::menuBusConnection();
    gtkmenu::ModelMenus menus;
    QList<quint32> groups;
    QList<quint32> unread{0};
    qsizetype budget = 1000000;
    bool truncated = false;
    while (!unread.isEmpty()) {
        const QDBusMessage reply = gtkmenu::callAndWait(
            connection,
            gtkmenu::methodCall(address.busName, address.menubarPath, gtkmenu::menusInterface,
                                QStringLiteral("Start"), {QVariant::fromValue(unread)}),
            std::chrono::seconds(2));
        groups += unread;
        if (!gtkmenu::addStartReply(reply, menus, budget, truncated)) {
            break;
        }
        unread = gtkmenu::unreadGroups(menus, groups);
    }
    connection.send(gtkmenu::methodCall(address.busName, address.menubarPath, gtkmenu::menusInterface,
                                        QStringLiteral("End"), {QVariant::fromValue(groups)}));
    return groups;
}

// One Start call of `groups` (the first group alone: the floor of any read; all of them: the least a read
// of the whole model can cost the application), and its End.
void startFloor(benchmark::State& state, gtkmenu::GtkMenuAddress address, QList<quint32> groups) {
    QDBusConnection connection = gtkmenu::menuBusConnection();
    const QVariantList root = {QVariant::fromValue(groups)};
    for (auto _ : state) {
        const QDBusMessage reply =
            gtkmenu::callAndWait(connection,
                                 gtkmenu::methodCall(address.busName, address.menubarPath,
                                                     gtkmenu::menusInterface, QStringLiteral("Start"), root),
                                 std::chrono::seconds(2));
        benchmark::DoNotOptimize(reply);
        connection.send(gtkmenu::methodCall(address.busName, address.menubarPath, gtkmenu::menusInterface,
                                            QStringLiteral("End"), root));
    }
}

std::optional<Target> startFixture(GtkBench& bench) {
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral(CINDERVAULT_GTK_MODEL_FIXTURE_PATH), QStringList{});
    QByteArray output;
    const QDeadlineTimer deadline(15000);
    while (!output.contains("ready\n") && !deadline.hasExpired() && process->waitForReadyRead(500)) {
        output += process->readAllStandardOutput();
    }
    if (!output.contains("ready\n")) {
        return std::nullopt;
    }
    const pid_t pid = pid_t(process->processId());
    bench.processes.push_back(std::move(process));
    return Target{"fixture", pid, {}};
}

// Writer on a fresh profile, once its menus are all exported (two reads in a row list as many items).
std::optional<Target> startWriter(GtkBench& bench) {
    if (QStandardPaths::findExecutable(QStringLiteral("libreoffice")).isEmpty()) {
        return std::nullopt;
    }
    bench.profile = std::make_unique<QTemporaryDir>();
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SAL_USE_VCLPLUGIN"), QStringLiteral("gtk3"));
    environment.insert(QStringLiteral("HOME"), bench.profile->path());
    process->setProcessEnvironment(environment);
    process->start(QStringLiteral("libreoffice"),
                   {QStringLiteral("--writer"), QStringLiteral("--norestore"),
                    QStringLiteral("-env:UserInstallation=file://%1/profile").arg(bench.profile->path())});
    bench.processes.push_back(std::move(process));
    const QDeadlineTimer deadline(60000);
    QString window;
    while (window.isEmpty() && !deadline.hasExpired()) {
        window = commandOutput(QStringLiteral("xdotool"),
                               {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--class"), QStringLiteral("libreoffice-writer")})
                     .section(QLatin1Char('\n'), 0, 0);
        QThread::msleep(100);
    }
    const pid_t pid =
        pid_t(commandOutput(QStringLiteral("xdotool"), {QStringLiteral("getwindowpid"), window}).toInt());
    if (pid <= 0) {
        return std::nullopt;
    }
    bench.officePids.push_back(pid);
    qsizetype previous = -1;
    qsizetype items = 0;
    while ((items == 0 || items != previous) && !deadline.hasExpired()) {
        previous = std::exchange(items, itemCount(bench.source, pid));
        QThread::msleep(200);
    }
    return Target{"writer", pid, {}};
}

std::function<void()> registerGtkCases() {
    auto bench = std::make_shared<GtkBench>();
    for (auto start : {startFixture, startWriter}) {
        std::optional<Target> target = start(*bench);
        if (!target) {
            continue;
        }
        const std::optional<gtkmenu::GtkMenuAddress> address =
            bench->source.addressOf(RunningApplication{target->pid, {}, {}});
        if (!address) {
            qWarning("%s exports no menu model", target->name.c_str());
            continue;
        }
        benchmark::RegisterBenchmark(("gtk_whole_read/" + target->name).c_str(), wholeRead, bench.get(),
                                     target->pid)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
        benchmark::RegisterBenchmark(("gtk_one_start_call/" + target->name).c_str(), startFloor, *address,
                                     QList<quint32>{0})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
        benchmark::RegisterBenchmark(("gtk_one_start_call_all_groups/" + target->name).c_str(), startFloor,
                                     *address, allGroups(*address))
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
    }
    return [bench] {
        for (const pid_t pid : bench->officePids) {
            ::kill(pid, SIGTERM);
        }
        for (auto& process : bench->processes) {
            process->terminate();
            process->waitForFinished(3000);
        }
    };
}

const bool registered = bench::addMenuReadCase(registerGtkCases);

}  // namespace

// Reading a real application's whole menu bar over AT-SPI: the pipelined read against a plain sequential
// walk (one call at a time, each attribute when the walk asks) over the same bus, in the same run, and, for
// GTK applications, against the floor of one read: the single call that hands over the toolkit's object
// cache; and the other menu sources' cases, one file each (menu_read_cases.h).
// Run inside a desktop session, e.g.: scripts/headless-session build/release/bench/bench_menu_read
#include "menu/AccessibilityService.h"
#include "menu_read_cases.h"
#include "platform/linux/atspi/AtspiAccessibility.h"
#include "platform/linux/atspi/AtspiBus.h"
#include "platform/linux/atspi/CallPipeline.h"
#include "platform/linux/atspi/SdBusMessages.h"
#include "platform/qt/SystemClock.h"

#include "OffMainThread.h"

#include <benchmark/benchmark.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <sys/resource.h>

#include <memory>

using namespace cv;

namespace {

class NoWorkspace : public Workspace {
public:
    std::optional<RunningApplication> frontmostApplication() override { return std::nullopt; }
    void activate(const RunningApplication&) override {}
    void setActivationObserver(std::function<void(const RunningApplication&)>) override {}
};

// Starts a program and waits until it has registered on the accessibility bus.
std::unique_ptr<QProcess> launch(AtspiAccessibility& accessibility, const QString& program,
                                 const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    process->start(program, arguments);
    if (!process->waitForStarted(5000)) {
        return nullptr;
    }
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        for (const auto& app : accessibility.registeredApplications()) {
            if (app.pid == pid_t(process->processId())) {
                QThread::msleep(500);  // let it finish building its menus
                return process;
            }
        }
        QThread::msleep(100);
    }
    return nullptr;
}

// Processor time used so far, in milliseconds: of the whole process (RUSAGE_SELF: QtDBus's connection thread
// too) or of the calling thread.
double cpuMilliseconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1e3 +
           (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1e3;
}

// The processor time of what runs between construction and report(), per iteration: `cpu` (the process) and
// `thread_cpu` (the reading thread), in milliseconds.
class CpuCounters {
public:
    void start() {
        process_ -= cpuMilliseconds(RUSAGE_SELF);
        thread_ -= cpuMilliseconds(RUSAGE_THREAD);
    }
    void stop() {
        process_ += cpuMilliseconds(RUSAGE_SELF);
        thread_ += cpuMilliseconds(RUSAGE_THREAD);
    }
    void report(benchmark::State& state) const {
        state.counters["cpu_ms"] = process_ / double(state.iterations());
        state.counters["thread_cpu_ms"] = thread_ / double(state.iterations());
    }

private:
    double process_ = 0;
    double thread_ = 0;
};

using Transport = atspi::CallPipeline::Transport;

// Reads come at a person's pace: what a read leaves to the background is done before the next, and each read
// or floor call finds the application idle since the last, as the panel's openings do.
void pauseAsBetweenReads(benchmark::State& state) {
    state.PauseTiming();
    QThread::msleep(150);
    state.ResumeTiming();
}

// `firstReads`: every read is the application's first for the backend (nothing kept of earlier reads, see
// MenuReadMemory); else one such read comes before the ones measured.
void readMenus(benchmark::State& state, AtspiAccessibility::ReadMode mode, Transport transport, pid_t pid,
               bool firstReads) {
    auto accessibility = std::make_unique<AtspiAccessibility>(mode, transport);
    NoWorkspace workspace;
    SystemClock clock;
    const RunningApplication application{pid, QStringLiteral("App"), std::nullopt};
    if (!firstReads) {
        AccessibilityService(*accessibility, workspace, clock).getMenuItems(application);
        QThread::msleep(150);
    }
    qsizetype items = 0;
    // The calls of the reads' pipelines, by method: where a read's round trips go. Those of this thread only:
    // the background look at kept key bindings after a read is no part of it.
    QHash<QString, int> calls;
    QThread* const reading = QThread::currentThread();
    atspi::CallPipeline::setObserver([&calls, reading](const QDBusMessage& message) {
        if (QThread::currentThread() == reading) {
            ++calls[message.member()];
        }
    });
    CpuCounters cpu;
    for (auto _ : state) {
        if (firstReads) {
            state.PauseTiming();
            accessibility = std::make_unique<AtspiAccessibility>(mode, transport);
            state.ResumeTiming();
        }
        // A fresh service each time: no cache.
        AccessibilityService service(*accessibility, workspace, clock);
        cpu.start();
        items = service.getMenuItems(application).size();
        cpu.stop();
        pauseAsBetweenReads(state);
    }
    atspi::CallPipeline::setObserver(nullptr);
    cpu.report(state);
    state.counters["items"] = double(items);
    int total = 0;
    for (auto it = calls.cbegin(); it != calls.cend(); ++it) {
        total += it.value();
    }
    const double reads = double(state.iterations());
    state.counters["calls"] = total / reads;
    state.counters["GetChildren"] = calls.value(QStringLiteral("GetChildren")) / reads;
    state.counters["GetKeyBinding"] = calls.value(QStringLiteral("GetKeyBinding")) / reads;
}

// The floor: one Cache.GetItems call to the application, which answers every object it has, menus or not.
// `paced`: the calls come at the reads' pace; else back to back, the application's caches kept warm.
void cacheFloor(benchmark::State& state, QString service, bool paced) {
    std::optional<QDBusConnection> bus = atspi::AtspiBus::connection(QStringLiteral("cindervault-bench"));
    if (!bus) {
        state.SkipWithError("no accessibility bus");
        return;
    }
    const auto call = [&](const QString& path, const QString& interface, const QString& method) {
        return bus->call(QDBusMessage::createMethodCall(service, path, interface, method), QDBus::Block,
                         5000);
    };
    // The toolkit serves its cache once a client has asked for its own bus, as the reader does first.
    call(QStringLiteral("/org/a11y/atspi/accessible/root"), QStringLiteral("org.a11y.atspi.Application"),
         QStringLiteral("GetApplicationBusAddress"));
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QDBusMessage reply = call(QStringLiteral("/org/a11y/atspi/cache"),
                                        QStringLiteral("org.a11y.atspi.Cache"), QStringLiteral("GetItems"));
        if (reply.type() != QDBusMessage::ReplyMessage) {
            state.SkipWithError("GetItems was not answered");
            return;
        }
        bytes = reply.arguments().size();
        if (paced) {
            pauseAsBetweenReads(state);
        }
    }
    benchmark::DoNotOptimize(bytes);
}

// One call through a pipeline of the given transport, as a read makes it: the floor of any read (GetRole of
// the application) and the toolkit's cache over the thread's own connection (GetItems). `raw`: the answer is
// received as sd-bus gives it, not taken apart, as a read now takes the cache. `paced` as for cacheFloor.
void onePipelineCall(benchmark::State& state, Transport transport, QDBusMessage call, bool raw, bool paced) {
    std::optional<QDBusConnection> bus = atspi::AtspiBus::connection(QStringLiteral("cindervault-bench"));
    if (!bus) {
        state.SkipWithError("no accessibility bus");
        return;
    }
    CpuCounters cpu;
    for (auto _ : state) {
        cpu.start();
        atspi::CallPipeline pipeline(*bus, {}, transport);
        bool answered = false;
        const auto answer = [&answered](const QDBusMessage& reply) {
            answered = reply.type() == QDBusMessage::ReplyMessage;
        };
        if (raw) {
            pipeline.call(call, answer,
                          [&answered](sd_bus_message* reply) { answered = !atspi::isErrorReply(reply); });
        } else {
            pipeline.call(call, answer);
        }
        pipeline.run(QDeadlineTimer(5000));
        cpu.stop();
        if (!answered) {
            state.SkipWithError(qPrintable(call.member() + QStringLiteral(" was not answered")));
            return;
        }
        if (paced) {
            pauseAsBetweenReads(state);
        }
    }
    cpu.report(state);
}

// Everything that reaches the accessibility bus runs off the main thread, which may not wait on another
// process.
void run(int argc, char** argv) {
    AtspiAccessibility accessibility;
    std::vector<std::unique_ptr<QProcess>> processes;
    struct Target {
        const char* name;
        QString program;
        QStringList arguments;
        bool gtk = true;
    };
    const QString fixture =
        qEnvironmentVariable("CINDERVAULT_FIXTURE", QStringLiteral(CINDERVAULT_FIXTURE_PATH));
    const Target targets[] = {
        {"qt_fixture_2000", fixture, {QStringLiteral("--items"), QStringLiteral("2000")}, false},
        {"featherpad", QStringLiteral("featherpad"), {}, false},
        {"geany", QStringLiteral("geany"), {}},
        {"mousepad", QStringLiteral("mousepad"), {}},
        {"galculator", QStringLiteral("galculator"), {}},
        {"gedit_header_bar", QStringLiteral("gedit"), {QStringLiteral("--new-window")}},
    };
    for (const Target& target : targets) {
        std::unique_ptr<QProcess> process = launch(accessibility, target.program, target.arguments);
        if (!process) {
            qWarning("could not start %s (%s) with accessibility", target.name, qPrintable(target.program));
            continue;
        }
        const pid_t pid = pid_t(process->processId());
        const auto add = [&target, pid](const char* kind, AtspiAccessibility::ReadMode mode,
                                        Transport transport, bool firstReads, int iterations) {
            benchmark::RegisterBenchmark((std::string(kind) + "/" + target.name).c_str(), readMenus, mode,
                                         transport, pid, firstReads)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(iterations);
        };
        using Mode = AtspiAccessibility::ReadMode;
        add("pipelined", Mode::Pipelined, Transport::ThreadConnection, false, 10);
        // The same read with every call through QtDBus (the path before sd-bus): the peer of the CPU figures.
        add("pipelined_qtdbus", Mode::Pipelined, Transport::QtDBus, false, 10);
        add("pipelined_first_read", Mode::Pipelined, Transport::ThreadConnection, true, 10);
        add("pipelined_no_cache", Mode::PipelinedWithoutCache, Transport::ThreadConnection, true, 10);
        add("sequential", Mode::Sequential, Transport::ThreadConnection, true, 2);
        QString service;
        for (const auto& app : accessibility.registeredApplications(AtspiAccessibility::Names::Skip)) {
            if (app.pid == pid) {
                service = app.ref.service;
            }
        }
        const QDBusMessage getRole = atspi::CallPipeline::methodCall(
            service, QStringLiteral("/org/a11y/atspi/accessible/root"),
            QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRole"));
        const QDBusMessage getItems = atspi::CallPipeline::methodCall(
            service, QStringLiteral("/org/a11y/atspi/cache"), QStringLiteral("org.a11y.atspi.Cache"),
            QStringLiteral("GetItems"));
        for (const auto& [kind, transport] : {std::pair{"floor_one_call/", Transport::ThreadConnection},
                                              std::pair{"floor_one_call_qtdbus/", Transport::QtDBus}}) {
            benchmark::RegisterBenchmark((kind + std::string(target.name)).c_str(), onePipelineCall,
                                         transport, getRole, false, true)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(20);
        }
        if (target.gtk) {
            // Paced as the reads are; and back to back, as measured before (the application kept warm).
            for (const auto& [suffix, paced] : {std::pair{"", true}, std::pair{"_back_to_back", false}}) {
                benchmark::RegisterBenchmark(
                    (std::string("floor_getitems") + suffix + "/" + target.name).c_str(), cacheFloor, service,
                    paced)
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(10);
                benchmark::RegisterBenchmark(
                    (std::string("floor_getitems_sdbus") + suffix + "/" + target.name).c_str(),
                    onePipelineCall, Transport::ThreadConnection, getItems, true, paced)
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(10);
            }
        }
        processes.push_back(std::move(process));
    }
    std::vector<std::function<void()>> stops;
    for (const bench::MenuReadCase& menuReadCase : bench::menuReadCases()) {
        stops.push_back(menuReadCase());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::function<void()>& stop : stops) {
        stop();
    }
    for (auto& process : processes) {
        process->terminate();
        process->waitForFinished(3000);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runOffMainThread(argc, argv, run);
}

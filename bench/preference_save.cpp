// A counted run as the preferences take it: the main thread's time for one change of an application's usage
// counts (JsonPreferenceStore::updateValue, the path of every press), against the floor of a change that
// waits for the disk, one write and sync of the same file on the calling thread (writePreferenceFile, what
// the store's own thread does). Each on a quiet disk and while another process writes large files and syncs
// them, as a build's linker does. The files are made under the user's cache folder, on the disk the user's
// configuration is on (a /tmp in memory would make every sync free).
#include "platform/linux/xdg/JsonPreferenceStore.h"

#include "WithApplication.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariantMap>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace cv;

namespace {

const QString countsKey = QStringLiteral("usageCounts");

QString benchFolder() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache + QStringLiteral("/cindervault-bench-XXXXXX");
}

// An application's counts after months of use: 300 items run, a few often.
QVariant usageOfMonths() {
    QVariantMap runs;
    for (int item = 0; item < 300; ++item) {
        runs.insert(
            QStringLiteral("Menu %1 → Submenu %2 → Item number %3…").arg(item % 9).arg(item % 23).arg(item),
            QVariant::fromValue(qint64(1 + (item % 7 == 0 ? 40 : item % 5))));
    }
    return QVariantMap{{QStringLiteral("org.example.Editor"), runs}};
}

QVariant oneMoreRun(const QVariant& current) {
    QVariantMap counts = current.toMap();
    QVariantMap runs = counts.value(QStringLiteral("org.example.Editor")).toMap();
    const QString item = QStringLiteral("Menu 1 → Submenu 1 → Item number 1…");
    runs.insert(item, QVariant::fromValue(runs.value(item).toLongLong() + 1));
    counts.insert(QStringLiteral("org.example.Editor"), runs);
    return counts;
}

// Another process writing large files into `folder` as a linker does, until stopped; started once it has
// written half a gigabyte, enough for the kernel to be writing back.
class BusyDisk {
public:
    explicit BusyDisk(const QString& folder) {
        int ready[2];
        if (::pipe(ready) != 0) {
            return;
        }
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/large-file"));
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            std::vector<char> chunk(8 << 20, 'x');
            // As a linker writes: no sync of its own; the kernel writes the data back as it sees fit.
            for (bool told = false;; told = true) {
                const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                for (int written = 0; written < 128 && fd >= 0; ++written) {
                    if (::write(fd, chunk.data(), chunk.size()) < 0) {
                        break;
                    }
                    if (!told && written == 64) {
                        (void)!::write(ready[1], "r", 1);
                    }
                }
                ::close(fd);
                ::unlink(path.constData());
            }
        }
        ::close(ready[1]);
        char byte = 0;
        (void)!::read(ready[0], &byte, 1);
        ::close(ready[0]);
    }
    ~BusyDisk() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
};

// The disk as the benchmark's argument asks: quiet (what earlier writers left written back first), or busy.
std::unique_ptr<BusyDisk> diskFor(const benchmark::State& state, const QString& folder) {
    if (state.range(0) == 0) {
        ::sync();
        return nullptr;
    }
    return std::make_unique<BusyDisk>(folder);
}

// Times `call` once per iteration, a user's press apart at most (20 ms, untimed, after `settle`); reports the
// median and the longest call beside the mean.
template <typename Call, typename Settle>
void timeEachCall(benchmark::State& state, Call call, Settle settle) {
    std::vector<double> seconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        call();
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
        settle();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000;
    state.counters["max_ms"] = seconds.back() * 1000;
}

void BM_StoreChange(benchmark::State& state) {
    QTemporaryDir folder(benchFolder());
    const QString path = folder.path() + QStringLiteral("/preferences.json");
    JsonPreferenceStore store(path);
    store.setValue(countsKey, usageOfMonths());
    const auto settle = [&store] {
        while (store.unsavedChanges() > 0) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    };
    settle();
    const std::unique_ptr<BusyDisk> disk = diskFor(state, folder.path());
    timeEachCall(
        state, [&store] { store.updateValue(countsKey, oneMoreRun); }, settle);
}

void BM_WriteFloor(benchmark::State& state) {
    QTemporaryDir folder(benchFolder());
    const QString path = folder.path() + QStringLiteral("/preferences.json");
    PreferenceDocument document;
    document.values.insert(countsKey, oneMoreRun(usageOfMonths()));
    const QByteArray bytes = encodePreferenceDocument(document);
    const std::unique_ptr<BusyDisk> disk = diskFor(state, folder.path());
    timeEachCall(
        state, [&path, &bytes] { benchmark::DoNotOptimize(writePreferenceFile(path, bytes)); }, [] {});
}

}  // namespace

// 0: a quiet disk; 1: another process writing large files meanwhile.
void onBothDisks(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("busy_disk")
        ->Arg(0)
        ->Arg(1)
        ->Iterations(100)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_StoreChange)->Apply(onBothDisks);
BENCHMARK(BM_WriteFloor)->Apply(onBothDisks);

int main(int argc, char** argv) {
    return cv::bench::runWithApplication(argc, argv);
}

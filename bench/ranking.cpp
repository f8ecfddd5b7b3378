// Ranking speed: one read of the ranked list over generated menus, as the panel does on every keystroke, and
// the preparation of the items; next to fzy (the peer) given the same items, one path key a line.
#include "search/Ranking.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>
#include <QTemporaryFile>

#include <chrono>
#include <map>
#include <memory>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace cv;

namespace {

const QStringList topMenus = {"File", "Edit", "View", "Insert", "Format", "Tools", "Table", "Window", "Help"};
const QStringList words = {"Open",    "Save",     "Export", "Recent",  "Format",   "Paragraph", "Page",
                           "Style",   "Document", "Print",  "Preview", "Zoom",     "In",        "Out",
                           "Insert",  "Table",    "Row",    "Column",  "Image",    "Chart",     "Track",
                           "Changes", "Show",     "All",    "Hide",    "Comments", "Spelling",  "Grammar",
                           "Select",  "Copy",     "Paste",  "Special", "Find",     "Replace",   "Go",
                           "To",      "Bookmark", "Header", "Footer",  "Number",   "Bullets",   "Outline"};
// A tenth of the titles: accented Latin (some with combining marks), Greek, Cyrillic, Japanese.
const QStringList foreignWords = {"Überschrift",       "Exporter", "Réglages", "Cafe\u0301",
                                  "Mise en page",      "Ελληνικά", "Печать",   "日本語",
                                  "Zoom avance\u0301", "Größe",    "Ñandú",    "Ta\u0300i liê\u0323u"};

QString phrase(QRandomGenerator& random, const QStringList& pool, int maxWords) {
    QStringList parts;
    const int count = 1 + int(random.bounded(maxWords));
    for (int i = 0; i < count; ++i) {
        parts << pool.at(int(random.bounded(qsizetype(pool.size()))));
    }
    return parts.join(' ');
}

QList<MenuItem> generateMenu(int count) {
    QRandomGenerator random(42);
    QList<MenuItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        const bool foreign = i % 10 == 0;
        QStringList path{topMenus.at(int(random.bounded(qsizetype(topMenus.size()))))};
        const int submenus = int(random.bounded(3));
        for (int level = 0; level < submenus; ++level) {
            path << phrase(random, words, 2);
        }
        const QString title = phrase(random, foreign ? foreignWords : words, 3) +
                              (random.bounded(4) == 0 ? QStringLiteral("…") : QString());
        path << title;
        items.append(MenuItem{
            QUuid::createUuid(), title, path, std::nullopt, true, "Writer", "org.example.writer", {}});
    }
    return items;
}

UsageTracker::Counts usageFor(const QList<MenuItem>& items) {
    UsageTracker::Counts usage;
    for (qsizetype i = 0; i < items.size(); i += 97) {
        usage["org.example.writer"].insert(items[i].pathKey(), int(1 + i % 7));
    }
    return usage;
}

void BM_Rank(benchmark::State& state, const char* query) {
    const PreparedMenu menu(generateMenu(int(state.range(0))));
    const UsageTracker::Counts usage = usageFor(menu.items());
    const QString text = QString::fromUtf8(query);
    qsizetype matches = 0;
    for (auto _ : state) {
        const QList<RankedResult> results = menu.rank(text, usage);
        matches = results.size();
        benchmark::DoNotOptimize(results.constData());
    }
    state.counters["matches"] = double(matches);
}

// The floor of the empty query's list: a list of one result per item, made and written once in menu order,
// with nothing looked up or ordered.
void BM_ListFloor(benchmark::State& state) {
    const QList<MenuItem> items = generateMenu(int(state.range(0)));
    for (auto _ : state) {
        QList<RankedResult> results(items.size());
        RankedResult* out = results.data();
        for (const MenuItem& item : items) {
            *out++ = {&item, 0};
        }
        benchmark::DoNotOptimize(results.constData());
    }
}

void BM_Prepare(benchmark::State& state) {
    const QList<MenuItem> items = generateMenu(int(state.range(0)));
    for (auto _ : state) {
        PreparedMenu menu(items);
        benchmark::DoNotOptimize(&menu);
    }
}

// The items of a generated menu as fzy reads them, one path key a line, in a file kept for the whole run.
QString itemsFile(int count) {
    static std::map<int, std::unique_ptr<QTemporaryFile>> files;
    std::unique_ptr<QTemporaryFile>& file = files[count];
    if (!file) {
        file = std::make_unique<QTemporaryFile>();
        if (file->open()) {
            for (const MenuItem& item : generateMenu(count)) {
                file->write(item.pathKey().toUtf8() + '\n');
            }
            file->close();
        }
    }
    return file->fileName();
}

// One whole fzy process the way a user runs it, `fzy -e QUERY < items > /dev/null`, with its default of one
// worker per core; its wall time, or a negative value when it could not run.
double runFzy(const QByteArray& items, const char* query) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, items.constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char program[] = "fzy";
    char option[] = "-e";
    QByteArray text(query);
    char* argv[] = {program, option, text.data(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// fzy over `state.range(0)` items; with `query` "#", which no item holds, it measures fzy's load: reading and
// storing every line, one strchr over each, nothing printed. Size 0 is the process alone.
void BM_Fzy(benchmark::State& state, const char* query) {
    const QByteArray items = QFile::encodeName(itemsFile(int(state.range(0))));
    for (auto _ : state) {
        const double seconds = runFzy(items, query);
        if (seconds < 0) {
            state.SkipWithError("fzy did not run (install the fzy package)");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

}  // namespace

// Ours and fzy's on the same items and queries, side by side.
#define RANKING_BENCHMARKS(name, query)     \
    BENCHMARK_CAPTURE(BM_Rank, name, query) \
        ->RangeMultiplier(10)               \
        ->Range(1000, 100000)               \
        ->Unit(benchmark::kMicrosecond);    \
    BENCHMARK_CAPTURE(BM_Fzy, name, query)  \
        ->RangeMultiplier(10)               \
        ->Range(1000, 100000)               \
        ->UseManualTime()                   \
        ->Unit(benchmark::kMicrosecond)

RANKING_BENCHMARKS(empty, "");
BENCHMARK(BM_ListFloor)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);
RANKING_BENCHMARKS(one_char, "o");
RANKING_BENCHMARKS(three_chars, "exp");
RANKING_BENCHMARKS(eight_chars, "formatpa");
RANKING_BENCHMARKS(eight_chars_nonascii, "réglages");
BENCHMARK(BM_Prepare)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fzy, load, "#")
    ->Arg(0)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

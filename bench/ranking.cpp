// Ranking speed: one read of the ranked list over generated menus, as the panel does on every keystroke.
#include "search/Ranking.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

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

void BM_Prepare(benchmark::State& state) {
    const QList<MenuItem> items = generateMenu(int(state.range(0)));
    for (auto _ : state) {
        PreparedMenu menu(items);
        benchmark::DoNotOptimize(&menu);
    }
}

}  // namespace

BENCHMARK_CAPTURE(BM_Rank, empty, "")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Rank, one_char, "o")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Rank, three_chars, "exp")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Rank, eight_chars, "formatpa")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Rank, eight_chars_nonascii, "réglages")->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Prepare)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

#include "search/Ranking.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <latch>

namespace cv {

namespace {

// The hash of a path key, made from its prepared characters: those of a key are the same whether it was
// prepared whole or piece by piece. Two characters a step: Qt's hash of bytes cost half as much as preparing.
size_t pathHash(std::span<const char32_t> characters) {
    quint64 hash = characters.size() * 0x9e3779b97f4a7c15u;
    const auto mix = [&hash](quint64 word) {
        hash = (hash ^ word) * 0xff51afd7ed558ccdu;
        hash ^= hash >> 32;
    };
    size_t i = 0;
    for (; i + 1 < characters.size(); i += 2) {
        mix(characters[i] | quint64(characters[i + 1]) << 32);
    }
    if (i < characters.size()) {
        mix(characters[i]);
    }
    return size_t(hash);
}

}  // namespace

PreparedMenu::PreparedMenu(QList<MenuItem> items)
    : items_(std::move(items))
    , applicationKey_(items_.isEmpty() ? cv::applicationKey(std::nullopt)
                                       : items_.constFirst().applicationKey()) {
    entries_.reserve(size_t(items_.size()));
    pathHashes_.reserve(size_t(items_.size()));
    // About one prepared character per UTF-16 unit.
    size_t units = 0;
    for (const MenuItem& item : std::as_const(items_)) {
        units += size_t(item.title.size());
        for (const QString& level : item.menuPath) {
            units += size_t(level.size()) + size_t(menuPathSeparator.size());
        }
    }
    characters_.reserve(units);
    const auto position = [this] { return quint32(characters_.size()); };
    for (const MenuItem& item : std::as_const(items_)) {
        const QStringList& path = item.menuPath;
        Entry entry{};
        entry.pathStart = position();
        // The key prepared piece by piece (no joined string) when every piece is made of whole units, as the
        // separator is, the title last and stored once; else whole.
        const bool titleLast = !path.isEmpty() && path.last() == item.title;
        bool pieceWise = true;
        for (qsizetype level = 0; pieceWise && level < path.size(); ++level) {
            const bool isTitle = titleLast && level == path.size() - 1;
            if (level > 0) {
                appendIfWhole(menuPathSeparator, characters_, entry.pathMask);
            }
            if (isTitle) {
                entry.titleStart = position();
            }
            pieceWise = appendIfWhole(path[level], characters_, isTitle ? entry.titleMask : entry.pathMask);
        }
        if (!pieceWise) {
            characters_.resize(entry.pathStart);
            entry.pathMask = appendPrepared(menuPathKey(path), characters_);
            entry.titleMask = 0;
        }
        entry.pathMask |= entry.titleMask;
        entry.pathEnd = position();
        if (pieceWise && titleLast) {
            entry.titleEnd = entry.pathEnd;
        } else {
            entry.titleStart = position();
            entry.titleMask = appendPrepared(item.title, characters_);
            entry.titleEnd = position();
        }
        entries_.push_back(entry);
        pathHashes_.push_back(pathHash(pathKey(entry).characters));
    }
    indexPathKeys();
}

void PreparedMenu::indexPathKeys() {
    size_t slots = 16;
    while (slots < pathHashes_.size() * 2) {
        slots *= 2;
    }
    indicesByPathHash_.assign(slots, 0);
    for (size_t i = 0; i < pathHashes_.size(); ++i) {
        size_t slot = pathHashes_[i] & (slots - 1);
        while (indicesByPathHash_[slot] != 0) {
            slot = (slot + 1) & (slots - 1);
        }
        indicesByPathHash_[slot] = quint32(i + 1);
    }
}

std::shared_ptr<const PreparedMenu::UsageCounts> PreparedMenu::usageCounts(
    const UsageTracker::Counts& usage) const {
    const QString key = UsageTracker::keyWithCounts(
        usage, applicationKey_, items_.isEmpty() ? QStringList() : items_.first().formerApplicationKeys());
    const QHash<QString, int> source = usage.value(key);
    QMutexLocker lock(&usageCache_->mutex);
    // Unchanged counts share their data, which makes this comparison immediate.
    if (usageCache_->last && usageCache_->last->key == key && usageCache_->last->source == source) {
        return usageCache_->last;
    }
    auto resolved =
        std::make_shared<UsageCounts>(UsageCounts{key, source, std::vector<int>(entries_.size(), 0)});
    // Walk the (usually few) recorded paths rather than look up every item.
    const size_t mask = indicesByPathHash_.size() - 1;
    for (auto path = source.cbegin(); path != source.cend(); ++path) {
        const size_t hash = pathHash(PreparedText(path.key()).characters());
        for (size_t slot = hash & mask; indicesByPathHash_[slot] != 0; slot = (slot + 1) & mask) {
            const size_t index = indicesByPathHash_[slot] - 1;
            if (pathHashes_[index] == hash && items_[qsizetype(index)].pathKey() == path.key()) {
                resolved->counts[index] = path.value();
            }
        }
    }
    usageCache_->last = resolved;
    return resolved;
}

namespace {

// Threads for scoring the slices of a large menu: as many as cores, apart from the background pool, whose
// threads may all be waiting on applications.
QThreadPool& rankingPool() {
    static QThreadPool pool;
    return pool;
}

// Orders by score, highest first, keeping the given order among equal scores. Scores usually span a few
// hundred values, where counting them is far cheaper than comparing; a wide span falls back to merging.
void sortByScoreStable(std::vector<RankedResult>& results, QList<RankedResult>& sorted) {
    sorted.resize(qsizetype(results.size()));
    if (results.empty()) {
        return;
    }
    const auto [low, high] = std::minmax_element(
        results.begin(), results.end(), [](const auto& a, const auto& b) { return a.score < b.score; });
    const qint64 lowest = low->score;
    const qint64 span = high->score - lowest + 1;
    if (span > qint64(results.size()) * 4 + 1024) {
        std::stable_sort(results.begin(), results.end(),
                         [](const RankedResult& a, const RankedResult& b) { return a.score > b.score; });
        std::copy(results.begin(), results.end(), sorted.begin());
        return;
    }
    // Slot of each score, the highest score first.
    std::vector<qsizetype> next(size_t(span) + 1, 0);
    for (const RankedResult& result : results) {
        ++next[size_t(high->score - result.score) + 1];
    }
    for (size_t i = 1; i < next.size(); ++i) {
        next[i] += next[i - 1];
    }
    const qint64 highest = high->score;
    for (const RankedResult& result : results) {
        sorted[next[size_t(highest - result.score)]++] = result;
    }
}

}  // namespace

void PreparedMenu::rankSlice(PreparedView query, const std::vector<int>& counts, size_t begin, size_t end,
                             std::vector<RankedResult>& results) const {
    for (size_t i = begin; i < end; ++i) {
        const Entry& entry = entries_[i];
        const qint64 lift = qint64(counts[i]) * 5;
        if (const std::optional<int> titleScore = fuzzyScore(query, title(entry))) {
            results.push_back({&items_[qsizetype(i)], qint64(*titleScore) * 2 + lift});
        } else if (const std::optional<int> pathScore = fuzzyScore(query, pathKey(entry))) {
            results.push_back({&items_[qsizetype(i)], *pathScore + lift});
        }
    }
}

QList<RankedResult> PreparedMenu::rank(const QString& query, const UsageTracker::Counts& usage) const {
    const std::shared_ptr<const UsageCounts> usageCounts = this->usageCounts(usage);
    const std::vector<int>& counts = usageCounts->counts;
    std::vector<RankedResult> results;
    if (query.isEmpty()) {
        results.reserve(size_t(items_.size()));
        for (qsizetype i = 0; i < items_.size(); ++i) {
            results.push_back({&items_[i], counts[size_t(i)]});
        }
    } else {
        const PreparedText prepared(query);
        const PreparedView preparedQuery = prepared.view();
        // Below a few thousand items per thread, starting threads costs more than it saves.
        constexpr size_t sliceSize = 8192;
        const size_t slices =
            std::clamp<size_t>(entries_.size() / sliceSize, 1, size_t(rankingPool().maxThreadCount()));
        std::vector<std::vector<RankedResult>> sliceResults(slices);
        const auto rankOne = [&](size_t slice) {
            const size_t begin = entries_.size() * slice / slices;
            const size_t end = entries_.size() * (slice + 1) / slices;
            sliceResults[slice].reserve((end - begin) / 4);
            rankSlice(preparedQuery, counts, begin, end, sliceResults[slice]);
        };
        // Every thread, this one too, takes the next slice until none is left, so that threads the machine
        // is slow to run cost nothing: this one then ranks their slices. A task that starts after the last
        // slice was taken touches only the shared counters.
        struct Progress {
            std::atomic<size_t> next{0};
            std::latch done;
            explicit Progress(size_t slices) : done(std::ptrdiff_t(slices)) {}
        };
        const auto progress = std::make_shared<Progress>(slices);
        const auto work = [progress, slices, &rankOne] {
            for (size_t slice = progress->next++; slice < slices; slice = progress->next++) {
                rankOne(slice);
                progress->done.count_down();
            }
        };
        for (size_t helper = 1; helper < slices; ++helper) {
            rankingPool().start(work);
        }
        work();
        progress->done.wait();
        // The slices in menu order, as one pass would have found them.
        results = std::move(sliceResults[0]);
        for (size_t slice = 1; slice < slices; ++slice) {
            results.insert(results.end(), sliceResults[slice].begin(), sliceResults[slice].end());
        }
    }
    QList<RankedResult> sorted;
    sortByScoreStable(results, sorted);
    return sorted;
}

}  // namespace cv

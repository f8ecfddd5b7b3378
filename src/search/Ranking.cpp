#include "search/Ranking.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <functional>
#include <latch>

namespace cv {

namespace {

// The hash of a path key, made from its prepared characters: those of a key are the same whether it was
// prepared whole or piece by piece. Two characters a step: Qt's hash of bytes cost half as much as preparing.
size_t pathHash(std::span<const char32_t> characters) {
    quint64 hash = characters.size() * 0x9e3779b97f4a7c15u;
    const auto mix = [&hash](quint64 word) { hash = (hash ^ word) * 0xff51afd7ed558ccdu; };
    size_t i = 0;
    for (; i + 1 < characters.size(); i += 2) {
        mix(characters[i] | quint64(characters[i + 1]) << 32);
    }
    if (i < characters.size()) {
        mix(characters[i]);
    }
    // The table takes the low bits, which the steps above fill from the low bits alone.
    hash ^= hash >> 32;
    hash *= 0xc4ceb9fe1a85ec53u;
    return size_t(hash ^ hash >> 29);
}

// Threads for the slices of a large menu: as many as cores, apart from the background pool, whose threads may
// all be waiting on applications.
QThreadPool& slicePool() {
    static QThreadPool pool;
    return pool;
}

// How many slices of about `sliceSize` items `count` items make: at least one, at most one a thread.
size_t sliceCount(size_t count, size_t sliceSize) {
    return std::clamp<size_t>(count / sliceSize, 1, size_t(slicePool().maxThreadCount()));
}

// Runs `work` once for every slice in [0, slices) and returns when all have run. Every thread, this one too,
// takes the next slice until none is left, so that threads the machine is slow to run cost nothing: this one
// then does their slices. A task that starts after the last slice was taken touches only the shared counters.
void runSlices(size_t slices, const std::function<void(size_t)>& work) {
    struct Progress {
        std::atomic<size_t> next{0};
        std::latch done;
        explicit Progress(size_t slices) : done(std::ptrdiff_t(slices)) {}
    };
    const auto progress = std::make_shared<Progress>(slices);
    const auto take = [progress, slices, &work] {
        for (size_t slice = progress->next++; slice < slices; slice = progress->next++) {
            work(slice);
            progress->done.count_down();
        }
    };
    for (size_t helper = 1; helper < slices; ++helper) {
        slicePool().start(take);
    }
    take();
    progress->done.wait();
}

}  // namespace

void PreparedMenu::Block::grow(size_t least) {
    const size_t grown = std::max(least, capacity * 2);
    auto larger = std::make_unique_for_overwrite<char32_t[]>(grown);
    std::copy_n(characters.get(), size, larger.get());
    characters = std::move(larger);
    capacity = grown;
}

PreparedMenu::PreparedMenu(QList<MenuItem> items)
    : items_(std::move(items))
    , entries_(size_t(items_.size()))
    , pathHashes_(size_t(items_.size()))
    , applicationKey_(items_.isEmpty() ? cv::applicationKey(std::nullopt)
                                       : items_.constFirst().applicationKey()) {
    // Preparing costs about 40 times as much per item as ranking: slices pay off from a few thousand items.
    const size_t count = entries_.size();
    blocks_.resize(sliceCount(count, 4096));
    for (size_t slice = 0; slice < blocks_.size(); ++slice) {
        blocks_[slice].firstItem = count * slice / blocks_.size();
    }
    runSlices(blocks_.size(), [this, count](size_t slice) {
        prepareBlock(blocks_[slice], slice + 1 < blocks_.size() ? blocks_[slice + 1].firstItem : count);
    });
    indexPathKeys();
}

void PreparedMenu::prepareBlock(Block& block, size_t end) {
    // About one prepared character per UTF-16 unit.
    size_t units = 0;
    for (size_t i = block.firstItem; i < end; ++i) {
        const MenuItem& item = items_.at(qsizetype(i));
        units += size_t(item.title.size());
        for (const QString& level : item.menuPath) {
            units += size_t(level.size()) + size_t(menuPathSeparator.size());
        }
    }
    block.room(units);
    std::vector<char32_t> prepared;  // texts that are not made of whole units, on their way to the block
    const auto writeWhole = [&block](QStringView text, quint64& mask) {
        if (!prepareIfWhole(text, block.room(size_t(text.size())), mask)) {
            return false;
        }
        block.size += size_t(text.size());
        return true;
    };
    const auto write = [&](QStringView text, quint64& mask) {
        if (writeWhole(text, mask)) {
            return;
        }
        prepared.clear();
        mask |= appendPrepared(text, prepared);
        std::copy(prepared.begin(), prepared.end(), block.room(prepared.size()));
        block.size += prepared.size();
    };
    const auto position = [&block] { return quint32(block.size); };
    for (size_t i = block.firstItem; i < end; ++i) {
        const MenuItem& item = items_.at(qsizetype(i));
        const QStringList& path = item.menuPath;
        const qsizetype last = path.size() - 1;
        Entry entry{};
        entry.pathStart = position();
        // The key prepared piece by piece (no joined string), the title last and stored once: each piece
        // alone gives the characters it has in the key where it meets the separators with whole units, as
        // the separator does. Else the key whole.
        const bool titleLast = !path.isEmpty() && path.last() == item.title;
        bool pieceWise = true;
        for (qsizetype level = 0; pieceWise && level <= last; ++level) {
            const QString& piece = path[level];
            const bool isTitle = titleLast && level == last;
            if (level > 0) {
                writeWhole(menuPathSeparator, entry.pathMask);
            }
            if (isTitle) {
                entry.titleStart = position();
            }
            quint64& mask = isTitle ? entry.titleMask : entry.pathMask;
            if (!writeWhole(piece, mask)) {
                pieceWise = (level == 0 || isWholeUnit(piece.front().unicode())) &&
                            (level == last || isWholeUnit(piece.back().unicode()));
                if (pieceWise) {
                    write(piece, mask);
                }
            }
        }
        if (!pieceWise) {
            block.size = entry.pathStart;
            entry.pathMask = entry.titleMask = 0;
            write(menuPathKey(path), entry.pathMask);
        }
        entry.pathMask |= entry.titleMask;
        entry.pathEnd = position();
        if (pieceWise && titleLast) {
            entry.titleEnd = entry.pathEnd;
        } else {
            entry.titleStart = position();
            write(item.title, entry.titleMask);
            entry.titleEnd = position();
        }
        entries_[i] = entry;
        pathHashes_[i] = pathHash(pathKey(block, entry).characters);
    }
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
        std::make_shared<UsageCounts>(UsageCounts{key, source, std::vector<int>(entries_.size(), 0), {}});
    // Walk the (usually few) recorded paths rather than look up every item.
    const size_t mask = indicesByPathHash_.size() - 1;
    for (auto path = source.cbegin(); path != source.cend(); ++path) {
        const size_t hash = pathHash(PreparedText(path.key()).characters());
        for (size_t slot = hash & mask; indicesByPathHash_[slot] != 0; slot = (slot + 1) & mask) {
            const size_t index = indicesByPathHash_[slot] - 1;
            if (pathHashes_[index] == hash && items_[qsizetype(index)].pathKey() == path.key()) {
                resolved->counts[index] = path.value();
                if (path.value() != 0) {
                    resolved->counted.push_back(quint32(index));  // each item once: its path is one key
                }
            }
        }
    }
    const std::vector<int>& counts = resolved->counts;
    std::sort(resolved->counted.begin(), resolved->counted.end(), [&counts](quint32 a, quint32 b) {
        return counts[a] != counts[b] ? counts[a] > counts[b] : a < b;
    });
    usageCache_->last = resolved;
    return resolved;
}

namespace {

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
    // The blocks that hold [begin, end), each over its part of it.
    size_t b = size_t(std::upper_bound(blocks_.begin(), blocks_.end(), begin,
                                       [](size_t i, const Block& block) { return i < block.firstItem; }) -
                      blocks_.begin()) -
               1;
    for (; b < blocks_.size() && blocks_[b].firstItem < end; ++b) {
        const Block& block = blocks_[b];
        const size_t blockEnd = std::min(end, b + 1 < blocks_.size() ? blocks_[b + 1].firstItem : end);
        for (size_t i = std::max(begin, block.firstItem); i < blockEnd; ++i) {
            const Entry& entry = entries_[i];
            const qint64 lift = qint64(counts[i]) * 5;
            if (const std::optional<int> titleScore = fuzzyScore(query, title(block, entry))) {
                results.push_back({&items_[qsizetype(i)], qint64(*titleScore) * 2 + lift});
            } else if (const std::optional<int> pathScore = fuzzyScore(query, pathKey(block, entry))) {
                results.push_back({&items_[qsizetype(i)], *pathScore + lift});
            }
        }
    }
}

QList<RankedResult> PreparedMenu::rankAll(const UsageCounts& usage) const {
    // Every item by its count: the counted items (usually few) in their order, the uncounted ones in menu
    // order between the positive counts and the negative. One pass over the menu writes the list front to
    // back, the counts of a large menu and its list being far larger than the processor's nearer caches.
    const std::vector<int>& counts = usage.counts;
    const auto firstNegative = std::partition_point(usage.counted.cbegin(), usage.counted.cend(),
                                                    [&counts](quint32 i) { return counts[i] > 0; });
    QList<RankedResult> results(items_.size());
    RankedResult* out = results.data();
    const auto writeCounted = [&](auto begin, auto end) {
        for (auto i = begin; i != end; ++i) {
            *out++ = {&items_[qsizetype(*i)], counts[*i]};
        }
    };
    writeCounted(usage.counted.cbegin(), firstNegative);
    const MenuItem* item = items_.constData();
    for (const int count : counts) {
        if (count == 0) {
            *out++ = {item, 0};
        }
        ++item;
    }
    writeCounted(firstNegative, usage.counted.cend());
    return results;
}

QList<RankedResult> PreparedMenu::rank(const QString& query, const UsageTracker::Counts& usage) const {
    const std::shared_ptr<const UsageCounts> usageCounts = this->usageCounts(usage);
    if (query.isEmpty()) {
        return rankAll(*usageCounts);
    }
    const std::vector<int>& counts = usageCounts->counts;
    const PreparedText prepared(query);
    const PreparedView preparedQuery = prepared.view();
    // Below a few thousand items per thread, starting threads costs more than it saves.
    const size_t slices = sliceCount(entries_.size(), 8192);
    std::vector<std::vector<RankedResult>> sliceResults(slices);
    runSlices(slices, [&](size_t slice) {
        const size_t begin = entries_.size() * slice / slices;
        const size_t end = entries_.size() * (slice + 1) / slices;
        sliceResults[slice].reserve((end - begin) / 4);
        rankSlice(preparedQuery, counts, begin, end, sliceResults[slice]);
    });
    // The slices in menu order, as one pass would have found them.
    std::vector<RankedResult> results = std::move(sliceResults[0]);
    for (size_t slice = 1; slice < slices; ++slice) {
        results.insert(results.end(), sliceResults[slice].begin(), sliceResults[slice].end());
    }
    QList<RankedResult> sorted;
    sortByScoreStable(results, sorted);
    return sorted;
}

}  // namespace cv

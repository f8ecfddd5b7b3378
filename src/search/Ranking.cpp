#include "search/Ranking.h"

#include <algorithm>

namespace cv {

PreparedMenu::PreparedMenu(QList<MenuItem> items)
    : items_(std::move(items))
    , applicationKey_(items_.isEmpty() ? cv::applicationKey(std::nullopt) : items_.first().applicationKey()) {
    entries_.reserve(size_t(items_.size()));
    const auto append = [this](const PreparedText& text) {
        characters_.insert(characters_.end(), text.characters().begin(), text.characters().end());
        return text.characterMask();
    };
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const QString pathKey = items_[i].pathKey();
        Entry entry{};
        entry.titleStart = characters_.size();
        entry.titleMask = append(PreparedText(items_[i].title));
        entry.titleLength = characters_.size() - entry.titleStart;
        entry.pathStart = characters_.size();
        entry.pathMask = append(PreparedText(pathKey));
        entry.pathLength = characters_.size() - entry.pathStart;
        entries_.push_back(entry);
        indicesByPathKey_[pathKey].append(i);
    }
}

std::vector<int> PreparedMenu::usageCounts(const UsageTracker::Counts& usage) const {
    std::vector<int> counts(size_t(items_.size()), 0);
    const auto app = usage.constFind(UsageTracker::keyWithCounts(
        usage, applicationKey_, items_.isEmpty() ? QStringList() : items_.first().formerApplicationKeys()));
    if (app == usage.cend()) {
        return counts;
    }
    // Walk the (usually few) recorded paths rather than look up every item.
    for (auto path = app->cbegin(); path != app->cend(); ++path) {
        const auto indices = indicesByPathKey_.constFind(path.key());
        if (indices != indicesByPathKey_.cend()) {
            for (qsizetype index : *indices) {
                counts[size_t(index)] = path.value();
            }
        }
    }
    return counts;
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

QList<RankedResult> PreparedMenu::rank(const QString& query, const UsageTracker::Counts& usage) const {
    const std::vector<int> counts = usageCounts(usage);
    std::vector<RankedResult> results;
    results.reserve(size_t(items_.size()));
    if (query.isEmpty()) {
        for (qsizetype i = 0; i < items_.size(); ++i) {
            results.push_back({&items_[i], counts[size_t(i)]});
        }
    } else {
        const PreparedText prepared(query);
        const PreparedView preparedQuery = prepared.view();
        for (size_t i = 0; i < entries_.size(); ++i) {
            const qint64 lift = qint64(counts[i]) * 5;
            if (const std::optional<int> titleScore = fuzzyScore(preparedQuery, title(entries_[i]))) {
                results.push_back({&items_[qsizetype(i)], qint64(*titleScore) * 2 + lift});
            } else if (const std::optional<int> pathScore = fuzzyScore(preparedQuery, pathKey(entries_[i]))) {
                results.push_back({&items_[qsizetype(i)], *pathScore + lift});
            }
        }
    }
    QList<RankedResult> sorted;
    sortByScoreStable(results, sorted);
    return sorted;
}

}  // namespace cv

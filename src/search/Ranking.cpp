#include "search/Ranking.h"

#include <algorithm>

namespace cv {

PreparedMenu::PreparedMenu(QList<MenuItem> items)
    : items_(std::move(items))
    , applicationKey_(items_.isEmpty() ? cv::applicationKey(std::nullopt) : items_.first().applicationKey()) {
    titles_.reserve(size_t(items_.size()));
    pathKeys_.reserve(size_t(items_.size()));
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const QString pathKey = items_[i].pathKey();
        titles_.emplace_back(items_[i].title);
        pathKeys_.emplace_back(pathKey);
        indicesByPathKey_[pathKey].append(i);
    }
}

std::vector<int> PreparedMenu::usageCounts(const UsageTracker::Counts& usage) const {
    std::vector<int> counts(size_t(items_.size()), 0);
    const auto app = usage.constFind(applicationKey_);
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

QList<RankedResult> PreparedMenu::rank(const QString& query, const UsageTracker::Counts& usage) const {
    const std::vector<int> counts = usageCounts(usage);
    QList<RankedResult> results;
    results.reserve(items_.size());
    if (query.isEmpty()) {
        for (qsizetype i = 0; i < items_.size(); ++i) {
            results.append({&items_[i], counts[size_t(i)]});
        }
    } else {
        const PreparedText preparedQuery(query);
        for (qsizetype i = 0; i < items_.size(); ++i) {
            const qint64 lift = qint64(counts[size_t(i)]) * 5;
            if (const std::optional<int> title = fuzzyScore(preparedQuery, titles_[size_t(i)])) {
                results.append({&items_[i], qint64(*title) * 2 + lift});
            } else if (const std::optional<int> path = fuzzyScore(preparedQuery, pathKeys_[size_t(i)])) {
                results.append({&items_[i], *path + lift});
            }
        }
    }
    std::stable_sort(results.begin(), results.end(),
                     [](const RankedResult& a, const RankedResult& b) { return a.score > b.score; });
    return results;
}

}  // namespace cv

#pragma once

#include "menu/MenuItem.h"
#include "search/FuzzyMatch.h"
#include "search/UsageTracker.h"

#include <QHash>
#include <QList>

#include <memory>
#include <vector>

namespace cv {

// One entry of a ranked list. `item` points into the PreparedMenu the list was ranked from, which must
// outlive the list.
struct RankedResult {
    const MenuItem* item = nullptr;
    qint64 score = 0;
};

// Loaded menu items with everything about them that does not depend on the query worked out once: the
// prepared title and path key of each item, the application key, and where each path key occurs.
class PreparedMenu {
public:
    PreparedMenu() : PreparedMenu(QList<MenuItem>{}) {}
    explicit PreparedMenu(QList<MenuItem> items);

    const QList<MenuItem>& items() const { return items_; }
    // The bundle identifier of the first item, or "unknown".
    const QString& applicationKey() const { return applicationKey_; }

    // The items matching `query`, best first; equal scores keep menu order. Computed afresh on every call.
    QList<RankedResult> rank(const QString& query, const UsageTracker::Counts& usage) const;

private:
    // Where an item's prepared title and path key lie in `characters_`.
    struct Entry {
        size_t titleStart, titleLength, pathStart, pathLength;
        quint64 titleMask, pathMask;
    };

    std::vector<int> usageCounts(const UsageTracker::Counts& usage) const;
    PreparedView title(const Entry& entry) const {
        return {std::span(characters_).subspan(entry.titleStart, entry.titleLength), entry.titleMask};
    }
    PreparedView pathKey(const Entry& entry) const {
        return {std::span(characters_).subspan(entry.pathStart, entry.pathLength), entry.pathMask};
    }

    QList<MenuItem> items_;
    // All prepared characters in one block, item after item, so a ranking pass reads memory in order.
    std::vector<char32_t> characters_;
    std::vector<Entry> entries_;
    QHash<QString, QList<qsizetype>> indicesByPathKey_;
    QString applicationKey_;
};

}  // namespace cv

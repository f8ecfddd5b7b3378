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
    std::vector<int> usageCounts(const UsageTracker::Counts& usage) const;

    QList<MenuItem> items_;
    std::vector<PreparedText> titles_;
    std::vector<PreparedText> pathKeys_;
    QHash<QString, QList<qsizetype>> indicesByPathKey_;
    QString applicationKey_;
};

}  // namespace cv

#pragma once

#include "menu/MenuItem.h"
#include "search/FuzzyMatch.h"
#include "search/UsageTracker.h"

#include <QHash>
#include <QList>
#include <QMutex>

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

    // The items matching `query`, best first; equal scores keep menu order. Computed afresh on every call
    // (the usage counts per item only when `usage` changed); a large menu is scored in slices on several
    // threads, with the same result.
    QList<RankedResult> rank(const QString& query, const UsageTracker::Counts& usage) const;

private:
    // Where an item's prepared title and path key lie in its block's characters. Where it can, the path key's
    // characters end with the title's, stored once.
    struct Entry {
        quint64 titleMask, pathMask;
        quint32 titleStart, titleEnd, pathStart, pathEnd;
    };
    // The prepared characters of the items from `firstItem` on (to the next block's), item after item, so a
    // ranking pass reads memory in order. Grows without clearing what it adds.
    struct Block {
        size_t firstItem = 0;
        std::unique_ptr<char32_t[]> characters;
        size_t size = 0, capacity = 0;
        // Room for `count` more characters at the end (not yet counted in `size`).
        char32_t* room(size_t count) {
            if (size + count > capacity) {
                grow(size + count);
            }
            return characters.get() + size;
        }
        void grow(size_t least);
    };
    // The usage count of every item, resolved from the counts of `key` in `source`.
    struct UsageCounts {
        QString key;
        QHash<QString, int> source;
        std::vector<int> counts;
        std::vector<quint32>
            counted;  // the items with a count other than 0, highest first, then in menu order
    };
    struct UsageCache {
        QMutex mutex;
        std::shared_ptr<const UsageCounts> last;
    };

    void prepareBlock(Block& block, size_t end);
    void indexPathKeys();
    std::shared_ptr<const UsageCounts> usageCounts(const UsageTracker::Counts& usage) const;
    QList<RankedResult> rankAll(const UsageCounts& usage) const;
    void rankSlice(PreparedView query, const std::vector<int>& counts, size_t begin, size_t end,
                   std::vector<RankedResult>& results) const;
    static PreparedView title(const Block& block, const Entry& entry) {
        return {std::span(block.characters.get() + entry.titleStart, entry.titleEnd - entry.titleStart),
                entry.titleMask};
    }
    static PreparedView pathKey(const Block& block, const Entry& entry) {
        return {std::span(block.characters.get() + entry.pathStart, entry.pathEnd - entry.pathStart),
                entry.pathMask};
    }

    QList<MenuItem> items_;
    // One block, or one per slice of a large menu prepared on several threads; in menu order.
    std::vector<Block> blocks_;
    std::vector<Entry> entries_;
    // Each item's path key hashed, and an open-addressing table of item indices + 1 by that hash (0: empty),
    // twice as large as the items: finds the items of a recorded path without a string kept per item.
    std::vector<size_t> pathHashes_;
    std::vector<quint32> indicesByPathHash_;
    QString applicationKey_;
    // Apart, so that the menu can be moved (its mutex cannot).
    std::shared_ptr<UsageCache> usageCache_ = std::make_shared<UsageCache>();
};

}  // namespace cv

#include "search/UsageTracker.h"

#include <QVariantMap>

#include <limits>

namespace cv {

namespace {

std::optional<UsageTracker::Counts> convertStoredCounts(const QVariantMap& stored) {
    UsageTracker::Counts counts;
    for (auto app = stored.cbegin(); app != stored.cend(); ++app) {
        if (app.value().typeId() != QMetaType::QVariantMap) {
            return std::nullopt;
        }
        const QVariantMap paths = app.value().toMap();
        QHash<QString, int> appCounts;
        for (auto path = paths.cbegin(); path != paths.cend(); ++path) {
            if (path.value().typeId() != QMetaType::LongLong) {
                return std::nullopt;
            }
            const qint64 value = path.value().toLongLong();
            if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
                return std::nullopt;
            }
            appCounts.insert(path.key(), int(value));
        }
        counts.insert(app.key(), appCounts);
    }
    return counts;
}

// The stored form of the counts.
QVariantMap storedForm(const UsageTracker::Counts& counts) {
    QVariantMap stored;
    for (auto app = counts.cbegin(); app != counts.cend(); ++app) {
        QVariantMap paths;
        for (auto path = app->cbegin(); path != app->cend(); ++path) {
            paths.insert(path.key(), QVariant::fromValue(qint64(path.value())));
        }
        stored.insert(app.key(), paths);
    }
    return stored;
}

// The counts of a stored value; a value of the wrong shape, even in one entry, counts as none.
UsageTracker::Counts countsOf(const QVariant& stored) {
    if (stored.typeId() != QMetaType::QVariantMap) {
        return {};
    }
    return convertStoredCounts(stored.toMap()).value_or(UsageTracker::Counts{});
}

}  // namespace

UsageTracker::UsageTracker(Preferences& preferences) : preferences_(preferences) {
    load();
    following_ = preferences_.onChange([this](const QStringList& keys) {
        if (keys.contains(key)) {
            load();
        }
    });
}

UsageTracker::~UsageTracker() {
    QObject::disconnect(following_);
}

void UsageTracker::load() {
    usageData_ = countsOf(preferences_.readObject(key));
}

int UsageTracker::count(const QString& appKey, const QString& pathKey) const {
    const auto app = usageData_.constFind(appKey);
    return app == usageData_.cend() ? 0 : app->value(pathKey, 0);
}

QString UsageTracker::keyWithCounts(const Counts& counts, const QString& appKey,
                                    const QStringList& formerAppKeys) {
    if (counts.contains(appKey)) {
        return appKey;
    }
    for (const QString& former : formerAppKeys) {
        if (former != appKey && counts.contains(former)) {
            return former;
        }
    }
    return appKey;
}

void UsageTracker::recordUsage(const QString& appKey, const QString& pathKey,
                               const QStringList& formerAppKeys) {
    // The store's change signal brings the new counts in. Counted on what the store holds at the moment of
    // writing, which may include runs counted by another process since this one last looked.
    preferences_.updateObject(key, [appKey, pathKey, formerAppKeys](const QVariant& stored) {
        Counts counts = countsOf(stored);
        if (const QString former = keyWithCounts(counts, appKey, formerAppKeys); former != appKey) {
            counts.insert(appKey, counts.take(former));
        }
        int& runs = counts[appKey][pathKey];
        if (runs < std::numeric_limits<int>::max()) {
            ++runs;
        }
        return QVariant(storedForm(counts));
    });
}

void UsageTracker::resetUsage() {
    preferences_.writeObject(key, QVariantMap());
}

}  // namespace cv

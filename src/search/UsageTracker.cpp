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

}  // namespace

UsageTracker::UsageTracker(Preferences& preferences) : preferences_(preferences) {
    if (const std::optional<QVariantMap> stored = preferences_.readDictionary(key)) {
        usageData_ = convertStoredCounts(*stored).value_or(Counts{});
    }
}

int UsageTracker::count(const QString& appKey, const QString& pathKey) const {
    const auto app = usageData_.constFind(appKey);
    return app == usageData_.cend() ? 0 : app->value(pathKey, 0);
}

void UsageTracker::recordUsage(const QString& appKey, const QString& pathKey) {
    int& runs = usageData_[appKey][pathKey];
    if (runs < std::numeric_limits<int>::max()) {
        ++runs;
    }
    store();
}

void UsageTracker::resetUsage() {
    usageData_.clear();
    store();
}

void UsageTracker::store() {
    QVariantMap stored;
    for (auto app = usageData_.cbegin(); app != usageData_.cend(); ++app) {
        QVariantMap paths;
        for (auto path = app->cbegin(); path != app->cend(); ++path) {
            paths.insert(path.key(), QVariant::fromValue(qint64(path.value())));
        }
        stored.insert(app.key(), paths);
    }
    preferences_.writeObject(key, stored);
}

}  // namespace cv

#pragma once

#include "menu/RunCounter.h"
#include "settings/Preferences.h"

#include <QHash>
#include <QString>

namespace cv {

// Per-application counts of the menu items run from the panel, kept in the preference store under
// "menuItemUsage". Every change is a read-modify-write of the stored value, and the counts follow the store
// when another process changes them. Main thread only.
class UsageTracker : public RunCounter {
public:
    using Counts = QHash<QString, QHash<QString, int>>;  // application key → (path key → runs)

    static constexpr QLatin1StringView key{"menuItemUsage"};

    // Loads the stored counts; a stored value of the wrong shape, even in one entry, is ignored whole.
    explicit UsageTracker(Preferences& preferences);
    ~UsageTracker();
    UsageTracker(const UsageTracker&) = delete;
    UsageTracker& operator=(const UsageTracker&) = delete;

    // A first run under `appKey` takes over the counts of the first former key that has any.
    void recordUsage(const QString& appKey, const QString& pathKey,
                     const QStringList& formerAppKeys) override;
    void recordUsage(const QString& appKey, const QString& pathKey) { recordUsage(appKey, pathKey, {}); }
    void resetUsage();

    // The key whose counts are the application's: `appKey` when it has counts, else the first former key that
    // has, else `appKey`.
    static QString keyWithCounts(const Counts& counts, const QString& appKey,
                                 const QStringList& formerAppKeys);

    const Counts& usageData() const { return usageData_; }
    int count(const QString& appKey, const QString& pathKey) const;

private:
    void load();

    Preferences& preferences_;
    Counts usageData_;
    QMetaObject::Connection following_;
};

}  // namespace cv

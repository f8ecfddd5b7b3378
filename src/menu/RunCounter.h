#pragma once

#include <QString>
#include <QStringList>

namespace cv {

// Where the runs of menu items are counted: by application key and path key (the usage history keeps them).
// Main thread.
class RunCounter {
public:
    virtual ~RunCounter() = default;
    // `formerAppKeys`: the keys the application went by before; counts stored under one of them carry over.
    virtual void recordUsage(const QString& appKey, const QString& pathKey,
                             const QStringList& formerAppKeys) = 0;
};

}  // namespace cv

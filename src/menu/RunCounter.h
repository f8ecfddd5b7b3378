#pragma once

#include <QString>

namespace cv {

// Where the runs of menu items are counted: by application key and path key (the usage history keeps them).
// Main thread.
class RunCounter {
public:
    virtual ~RunCounter() = default;
    virtual void recordUsage(const QString& appKey, const QString& pathKey) = 0;
};

}  // namespace cv

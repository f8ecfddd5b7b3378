#include "util/Threads.h"

#include <algorithm>

namespace cv {

QThreadPool& backgroundPool() {
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;  // lives as long as the process: work may still be queued at exit
        made->setMaxThreadCount(std::max(16, QThread::idealThreadCount()));
        return made;
    }();
    return *pool;
}

}  // namespace cv

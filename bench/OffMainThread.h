#pragma once

#include <QCoreApplication>

#include <thread>

namespace cv::bench {

// The entry point of a bench whose work reaches other processes: `run` on a thread of its own, since the main
// thread may not wait on another process, with the application object alive around it.
inline int runOffMainThread(int argc, char** argv, void (*run)(int, char**)) {
    QCoreApplication application(argc, argv);
    std::thread worker(run, argc, argv);
    worker.join();
    return 0;
}

}  // namespace cv::bench

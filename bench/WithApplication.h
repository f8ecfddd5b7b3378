#pragma once

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace cv::bench {

// The entry point of a bench whose code needs Qt's application object (an event loop, a timer's notifier):
// the benchmarks run on the main thread with it alive.
inline int runWithApplication(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace cv::bench

#pragma once

struct sd_bus;

namespace cv::atspi {

// The calling thread's own connection to the accessibility bus, over sd-bus: made on first use, made again
// once it broke, closed when the thread ends. Its messages are sent and taken apart on the thread itself,
// with no event loop and no other thread in between (see CallPipeline). Never on the main thread.
class ThreadBusConnection {
public:
    // Null on the main thread (which may not wait on the bus, see BlockingCall) and when the bus cannot be
    // reached. Connecting waits on the bus (and on the session bus for its address, the first time).
    static sd_bus* current();
};

}  // namespace cv::atspi

#pragma once

#include <QtGlobal>

#include <chrono>

namespace cv {

// What one HTTP transfer may take. A transfer that breaks one of them is stopped and reported as such.
struct TransferLimits {
    // No byte of the answer for this long (from the request on): Stalled.
    std::chrono::milliseconds stall{0};
    // Not over this long after the request: TimedOut, however steadily bytes trickle in.
    std::chrono::milliseconds overall{0};
    // A body that is larger, as announced by the server or as it arrives: TooLarge.
    qint64 maxBytes = 0;
};

// Why a transfer failed.
enum class TransferFailure {
    Transport,  // the connection or the protocol failed; the transport's own text says how
    Stalled,
    TimedOut,
    TooLarge,
};

}  // namespace cv

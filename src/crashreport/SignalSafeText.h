#pragma once

#include <cstddef>
#include <cstdint>

namespace cv::crashreport {

// Text built in a fixed buffer with no allocation, no locale and no stdio: what a signal handler may use.
// What does not fit is cut off.
class SignalSafeText {
public:
    void add(const char* text);
    void addDecimal(std::uint64_t value);
    void addSignedDecimal(std::int64_t value);
    void addHex(std::uintptr_t value);  // 0x followed by lower-case digits
    void clear() { length_ = 0; }
    // Writes everything to `fd`, going on after short writes and interruptions.
    bool writeTo(int fd) const;

private:
    char buffer_[16384];
    std::size_t length_ = 0;
};

}  // namespace cv::crashreport

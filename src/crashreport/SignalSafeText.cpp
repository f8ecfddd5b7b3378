#include "crashreport/SignalSafeText.h"

#include <cerrno>

#include <unistd.h>

namespace cv::crashreport {

void SignalSafeText::add(const char* text) {
    for (; *text != '\0' && length_ < sizeof buffer_; ++text) {
        buffer_[length_++] = *text;
    }
}

void SignalSafeText::addDecimal(std::uint64_t value) {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0 && length_ < sizeof buffer_) {
        buffer_[length_++] = digits[--count];
    }
}

void SignalSafeText::addSignedDecimal(std::int64_t value) {
    if (value < 0) {
        add("-");
        addDecimal(std::uint64_t(0) - std::uint64_t(value));
        return;
    }
    addDecimal(std::uint64_t(value));
}

void SignalSafeText::addHex(std::uintptr_t value) {
    char digits[2 * sizeof value];
    int count = 0;
    do {
        digits[count++] = "0123456789abcdef"[value & 0xf];
        value >>= 4;
    } while (value != 0);
    add("0x");
    while (count > 0 && length_ < sizeof buffer_) {
        buffer_[length_++] = digits[--count];
    }
}

bool SignalSafeText::writeTo(int fd) const {
    std::size_t written = 0;
    while (written < length_) {
        const ssize_t n = ::write(fd, buffer_ + written, length_ - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += std::size_t(n);
    }
    return true;
}

}  // namespace cv::crashreport

#pragma once

#include "platform/HttpClient.h"

namespace cv::testing {

// The value of a header, its name matched without regard to case; empty when absent.
inline QByteArray headerValue(const HttpHeaders& headers, const QByteArray& name) {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

}  // namespace cv::testing

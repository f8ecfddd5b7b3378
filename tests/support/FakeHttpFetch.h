#pragma once

#include "platform/HttpFetch.h"

#include <QList>

namespace cv::testing {

// Records every GET; the test answers them, in any order, with answer().
class FakeHttpFetch final : public HttpFetch {
public:
    struct Get {
        QUrl url;
        HttpHeaders headers;
        TransferLimits limits;
        Answered answered;
    };

    void get(const QUrl& url, const HttpHeaders& headers, const TransferLimits& limits,
             Answered answered) override {
        gets.append({url, headers, limits, std::move(answered)});
    }

    void answer(qsizetype index, const HttpAnswer& answer) const { gets.at(index).answered(answer); }
    void answerLast(const HttpAnswer& answer) const { this->answer(gets.size() - 1, answer); }

    QList<Get> gets;
};

}  // namespace cv::testing

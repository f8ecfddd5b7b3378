#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <utility>

namespace cv {

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// Fire-and-forget HTTP: the request is started and the call returns; the answer is not reported. Main thread.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual void post(const QUrl& url, const HttpHeaders& headers, const QByteArray& body) = 0;
};

}  // namespace cv

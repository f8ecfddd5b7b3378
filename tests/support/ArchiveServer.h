#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace cv::testing {

// An HTTP server on 127.0.0.1 that answers every GET with one body, whole or only its first half: then
// either held until release() or cut off by closing the connection. Raw sockets, since a server library
// always completes what it sends.
class ArchiveServer {
public:
    enum class Ending {
        Whole,
        HoldAfterHalf,  // the rest follows release()
        DropAfterHalf,  // the connection closes after the first half
    };

    ArchiveServer();

    void serve(QByteArray body, Ending ending = Ending::Whole, int status = 200,
               QByteArray contentType = "application/gzip");
    QUrl url(const QString& path) const;
    // Sends the rest of every held answer.
    void release();
    int requestCount() const { return requests_; }

private:
    void answer(QTcpSocket* socket);

    QTcpServer server_;
    QByteArray body_;
    Ending ending_ = Ending::Whole;
    int status_ = 200;
    QByteArray contentType_;
    int requests_ = 0;
    QList<QPointer<QTcpSocket>> held_;
};

}  // namespace cv::testing

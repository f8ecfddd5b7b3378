#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace cv::testing {

// An HTTP server on 127.0.0.1 that answers every GET with one body, whole or only its first half: then
// either held until release() or cut off by closing the connection; or that misbehaves as a hostile or broken
// server does: says nothing, sends a byte now and then, or never stops sending. Raw sockets, since a server
// library always completes what it sends.
class ArchiveServer {
public:
    enum class Ending {
        Whole,
        HoldAfterHalf,  // the rest follows release()
        DropAfterHalf,  // the connection closes after the first half
        Silent,         // no answer at all, the connection kept open
        Trickle,        // the headers, then one byte of the body every 100 ms
        Endless,        // the headers without a length, then the (non-empty) body over and over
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

#pragma once

#include "platform/TransferLimits.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace cv {

// How one download ended.
struct DownloadOutcome {
    enum class Kind {
        Delivered,  // the body is in `file`, which now belongs to the receiver
        Failed,     // the transfer failed; `failure` says why, `error` in the transport's words
        Cancelled,  // the transfer was cancelled before it ended
    };
    Kind kind = Kind::Failed;
    QString file;   // Delivered: the saved body; empty when none could be kept
    QString error;  // Failed: the transfer's own description of the failure
    TransferFailure failure = TransferFailure::Transport;  // Failed: a limit, or the transport
};

// One running download. Destroying it aborts the transfer and removes what was saved, without a report;
// it may be destroyed from inside its own observer's calls.
class DownloadTask {
public:
    virtual ~DownloadTask() = default;
};

// A plain GET of a URL into a new file of a given folder, whatever the HTTP status (an error page is
// delivered like any body), held to its limits. Main thread: the observer is called there, never after its
// task is destroyed.
class HttpDownload {
public:
    struct Observer {
        std::function<void(double fraction)> progress;  // 0.0 to 1.0, when the size is known
        std::function<void(const DownloadOutcome&)> finished;
    };

    virtual ~HttpDownload() = default;
    // `folder` is the caller's, and private to it: the body is written to a new file there.
    virtual std::unique_ptr<DownloadTask> start(const QUrl& url, const QString& folder,
                                                const TransferLimits& limits, Observer observer) = 0;
};

}  // namespace cv

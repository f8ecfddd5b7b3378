#pragma once

#include "platform/linux/x11/XcbConnection.h"

#include <QByteArray>
#include <QMutex>

#include <memory>

namespace cv {

// A connection of a backend's own to the X server, for questions asked from reading threads: opened by the
// first question, and again by the first one after the server went away. One question at a time.
class OwnXcbConnection {
public:
    explicit OwnXcbConnection(QByteArray displayName = {}) : displayName_(std::move(displayName)) {}

    // Runs `question` with the connection and gives its answer; `otherwise` when no server answers.
    template <typename Question, typename Answer>
    Answer ask(const Question& question, Answer otherwise) {
        QMutexLocker lock(&mutex_);
        if (!connection_ || connection_->broken()) {
            connection_ = XcbConnection::open(displayName_);
        }
        return connection_ ? question(*connection_) : otherwise;
    }

private:
    const QByteArray displayName_;
    QMutex mutex_;
    std::unique_ptr<XcbConnection> connection_;
};

}  // namespace cv

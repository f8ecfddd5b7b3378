#pragma once

#include "platform/Clock.h"

#include <QDateTime>
#include <QString>

namespace cv {

// The session id that events carry. It is made with the session and replaced only when an event comes more
// than an hour after the one before (or after the session was made).
class UsageSession {
public:
    explicit UsageSession(const Clock& clock);

    const QString& id() const { return id_; }
    // The id for an event sent at `now`, which becomes the time of the last event.
    const QString& idForEventAt(const QDateTime& now);

private:
    const Clock& clock_;
    QString id_;
    QDateTime lastEventTime_;
};

}  // namespace cv

#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <sys/types.h>

namespace cv {

// The names applications registered with, by process. Asking an application for its name is a call to
// another process that may not answer (stopped, busy in a modal dialog, or this very program, whose main
// thread would have to answer itself), so the main thread is answered only from what is known: an unknown
// process is looked up in the background and `resolved` follows on the main thread. Other threads look an
// unknown process up at once. An entry lives as long as its process (a reused process id is told apart by
// its start time); a process that has no name is asked again after a few seconds, since it may register
// later. Construct on the main thread; nameOf may be called from any thread.
class ApplicationNames : public QObject {
    Q_OBJECT
public:
    // Blocks; never called on the main thread.
    using Lookup = std::function<std::optional<QString>(pid_t)>;

    explicit ApplicationNames(QObject* parent = nullptr);
    ~ApplicationNames() override;

    // Replaces the lookup and forgets every name; an empty lookup names nothing.
    void setLookup(Lookup lookup);
    std::optional<QString> nameOf(pid_t pid);

Q_SIGNALS:
    // A background lookup for `pid` finished (main thread).
    void resolved(pid_t pid);

private:
    struct State;
    void lookUpInBackground(pid_t pid);

    std::shared_ptr<State> state_;
};

}  // namespace cv

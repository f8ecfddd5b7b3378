#include "platform/linux/system/ApplicationNames.h"

#include "util/BlockingCall.h"
#include "util/Threads.h"

#include <QDeadlineTimer>
#include <QFile>

#include <chrono>

namespace cv {

namespace {

constexpr std::chrono::seconds unnamedRetry{3};

// The process's start time in clock ticks since boot (field 22 of /proc/PID/stat): with the pid, it names
// one process for good. 0 when the process is gone.
quint64 startTimeOf(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray line = stat.readAll();
    // The command name in parentheses may hold spaces and parentheses: count fields after the last ')'.
    const qsizetype end = line.lastIndexOf(')');
    if (end < 0) {
        return 0;
    }
    const QList<QByteArray> fields = line.mid(end + 2).split(' ');
    constexpr int startTimeField = 22 - 3;  // fields 1 and 2 are before the ')'; the list starts at field 3
    return fields.size() > startTimeField ? fields[startTimeField].toULongLong() : 0;
}

}  // namespace

struct ApplicationNames::State {
    struct Entry {
        quint64 startTime = 0;
        std::optional<QString> name;
        QDeadlineTimer askAgain;  // for an entry without a name
    };

    QMutex mutex;
    Lookup lookup;
    quint64 generation = 0;  // bumped by setLookup: answers of an older lookup are dropped
    QHash<pid_t, Entry> entries;
    QSet<pid_t> pending;

    // The entry for the process as it is now, if one is known and still valid.
    std::optional<Entry> known(pid_t pid, quint64 startTime) {
        const auto it = entries.constFind(pid);
        if (it == entries.cend() || it->startTime != startTime || (!it->name && it->askAgain.hasExpired())) {
            return std::nullopt;
        }
        return *it;
    }
    // Asks the lookup (blocking, off the main thread) and keeps the answer, unless the lookup was replaced
    // meanwhile; none in that case too.
    std::optional<std::optional<QString>> lookUpAndStore(pid_t pid) {
        const quint64 startTime = startTimeOf(pid);
        Lookup current;
        quint64 asked = 0;
        {
            QMutexLocker lock(&mutex);
            current = lookup;
            asked = generation;
        }
        std::optional<QString> name = current ? current(pid) : std::nullopt;
        QMutexLocker lock(&mutex);
        if (asked != generation) {
            return std::nullopt;
        }
        pending.remove(pid);
        entries.insert(pid, Entry{startTime, name, QDeadlineTimer(unnamedRetry)});
        return name;
    }
};

ApplicationNames::ApplicationNames(QObject* parent) : QObject(parent), state_(std::make_shared<State>()) {}

ApplicationNames::~ApplicationNames() = default;

void ApplicationNames::setLookup(Lookup lookup) {
    QMutexLocker lock(&state_->mutex);
    state_->lookup = std::move(lookup);
    ++state_->generation;
    state_->entries.clear();
    state_->pending.clear();
}

std::optional<QString> ApplicationNames::nameOf(pid_t pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    const quint64 startTime = startTimeOf(pid);
    {
        QMutexLocker lock(&state_->mutex);
        if (const std::optional<State::Entry> entry = state_->known(pid, startTime)) {
            return entry->name;
        }
        if (!state_->lookup) {
            return std::nullopt;
        }
    }
    if (BlockingCall::onMainThread()) {
        lookUpInBackground(pid);
        return std::nullopt;
    }
    return state_->lookUpAndStore(pid).value_or(std::nullopt);
}

void ApplicationNames::lookUpInBackground(pid_t pid) {
    {
        QMutexLocker lock(&state_->mutex);
        if (state_->pending.contains(pid)) {
            return;
        }
        state_->pending.insert(pid);
    }
    QPointer<ApplicationNames> self(this);
    runInBackground([self, state = state_, pid] {
        if (!state->lookUpAndStore(pid)) {
            return;  // the lookup was replaced meanwhile
        }
        runOnMainThread(self, [self, pid] { Q_EMIT self->resolved(pid); });
    });
}

}  // namespace cv

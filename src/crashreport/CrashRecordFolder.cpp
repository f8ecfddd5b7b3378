#include "crashreport/CrashRecordFolder.h"

#include "util/Logging.h"

#include <QDir>
#include <QJsonDocument>
#include <QSet>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace cv::crashreport {

namespace {

const QString factsSuffix = QStringLiteral(".run.json");
const QString recordSuffix = QStringLiteral(".crash");

bool writeAll(int fd, const QByteArray& data) {
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += n;
    }
    return true;
}

// Whether another process holds the file's lock, that is, still runs.
bool isLockedByAnother(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

}  // namespace

CrashRecordFolder::CrashRecordFolder(QString folder) : folder_(std::move(folder)) {}

std::optional<QString> CrashRecordFolder::beginRun(const QString& runId, const RunFacts& facts) {
    if (!QDir().mkpath(folder_)) {
        qCWarning(lcCrashReport, "cannot make the crash record folder %s", qUtf8Printable(folder_));
        return std::nullopt;
    }
    const QString factsPath = folder_ + QLatin1Char('/') + runId + factsSuffix;
    // Kept open (and so locked) until the process ends: the lock is what tells other runs this one lives.
    const int fd =
        ::open(QFile::encodeName(factsPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0 ||
        !writeAll(fd, QJsonDocument(facts.toJson()).toJson(QJsonDocument::Compact))) {
        qCWarning(lcCrashReport, "cannot write %s: %s", qUtf8Printable(factsPath), std::strerror(errno));
        if (fd >= 0) {
            ::close(fd);
        }
        return std::nullopt;
    }
    return folder_ + QLatin1Char('/') + runId + recordSuffix;
}

QList<CrashRecordFolder::EndedRun> CrashRecordFolder::endedRuns() const {
    const QDir dir(folder_);
    QList<EndedRun> runs;
    QSet<QString> withFacts;
    for (const QString& name : dir.entryList({QLatin1Char('*') + factsSuffix}, QDir::Files, QDir::Name)) {
        const QString factsPath = dir.filePath(name);
        if (isLockedByAnother(factsPath)) {
            continue;  // still running (or this very run, whose lock is held on another descriptor)
        }
        const QString runId = name.chopped(factsSuffix.size());
        withFacts.insert(runId);
        const QString recordPath = dir.filePath(runId + recordSuffix);
        runs.append({factsPath, QFile::exists(recordPath) ? recordPath : QString()});
    }
    for (const QString& name : dir.entryList({QLatin1Char('*') + recordSuffix}, QDir::Files, QDir::Name)) {
        const QString runId = name.chopped(recordSuffix.size());
        if (!withFacts.contains(runId) && !QFile::exists(dir.filePath(runId + factsSuffix))) {
            runs.append({QString(), dir.filePath(name)});
        }
    }
    return runs;
}

}  // namespace cv::crashreport

#include "platform/linux/system/ApplicationIdentity.h"

#include "platform/linux/system/ProcessNames.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>

#include <sys/stat.h>

namespace cv {

namespace {

constexpr qint64 longestReadBytes = 256 * 1024;

QByteArray procFile(pid_t pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1StringView(name)));
    return file.open(QIODevice::ReadOnly) ? file.read(longestReadBytes) : QByteArray();
}

QString entryIdOfPath(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.endsWith(QLatin1String(".desktop")) ? name.chopped(8) : QString();
}

// GIO_LAUNCHED_DESKTOP_FILE, when GIO_LAUNCHED_DESKTOP_FILE_PID names this very process (children inherit the
// variables).
std::optional<QString> launchVariableEntry(pid_t pid) {
    QByteArray file;
    QByteArray filePid;
    for (const QByteArray& variable : procFile(pid, "environ").split('\0')) {
        if (variable.startsWith("GIO_LAUNCHED_DESKTOP_FILE=")) {
            file = variable.mid(26);
        } else if (variable.startsWith("GIO_LAUNCHED_DESKTOP_FILE_PID=")) {
            filePid = variable.mid(30);
        }
    }
    if (file.isEmpty() || filePid.toLongLong() != pid) {
        return std::nullopt;
    }
    const QString id = entryIdOfPath(QFile::decodeName(file));
    return id.isEmpty() ? std::nullopt : std::optional(id);
}

std::optional<QString> scopeEntry(pid_t pid) {
    // "0::/user.slice/…/app.slice/app-gnome-org.gnome.gedit-4242.scope"
    const QByteArray lines = procFile(pid, "cgroup");
    for (const QByteArray& line : lines.split('\n')) {
        if (!line.startsWith("0::")) {
            continue;
        }
        const QString unit = QString::fromUtf8(line.mid(3)).section(QLatin1Char('/'), -1);
        const std::optional<QString> id = desktopEntryOfUnit(unit);
        if (!id) {
            return std::nullopt;
        }
        const QString entry =
            QStandardPaths::locate(QStandardPaths::ApplicationsLocation, *id + QLatin1String(".desktop"));
        QFile file(entry);
        const QString program =
            file.open(QIODevice::ReadOnly) ? desktopEntryProgram(file.read(longestReadBytes)) : QString();
        if (!program.isEmpty() && processNames(pid).contains(program)) {
            return id;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> desktopEntryOfUnit(const QString& unit) {
    QString name = unit;
    QStringList parts;
    if (name.startsWith(QLatin1String("app-")) && name.endsWith(QLatin1String(".scope"))) {
        parts = name.mid(4).chopped(6).split(QLatin1Char('-'));
        if (parts.size() < 2) {
            return std::nullopt;
        }
        parts.removeLast();  // the random part
    } else if (name.startsWith(QLatin1String("app-")) && name.endsWith(QLatin1String(".service"))) {
        parts = name.mid(4).chopped(8).section(QLatin1Char('@'), 0, 0).split(QLatin1Char('-'));
    } else {
        return std::nullopt;
    }
    if (parts.isEmpty() || parts.size() > 2 || parts.last().isEmpty()) {
        return std::nullopt;
    }
    return parts.last().replace(QLatin1String("\\x2d"), QLatin1String("-"));
}

QString desktopEntryProgram(const QByteArray& entryText) {
    bool inDesktopEntry = false;
    for (const QByteArray& raw : entryText.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inDesktopEntry = line == "[Desktop Entry]";
        } else if (inDesktopEntry && line.startsWith("Exec=")) {
            QByteArray program = line.mid(5).trimmed().split(' ').value(0);
            if (program.startsWith('"')) {
                program = line.mid(5).trimmed().mid(1).split('"').value(0);
            }
            return QFileInfo(QString::fromUtf8(program)).fileName();
        }
    }
    return {};
}

std::optional<QString> launchedDesktopEntry(pid_t pid) {
    // Asked at every switch of the application in front (on the main thread too): what a process was
    // started from is worked out once per process, told from a later one of the same id by the time its
    // /proc entry was made (a new process gets a new one; an entry made afresh only costs a new look).
    struct Known {
        qint64 started = 0;
        std::optional<QString> entry;
    };
    static QMutex mutex;
    static QHash<pid_t, Known> known;
    struct stat process {};
    if (::stat(QStringLiteral("/proc/%1").arg(pid).toLocal8Bit().constData(), &process) != 0) {
        return std::nullopt;
    }
    const qint64 started = qint64(process.st_ctim.tv_sec) * 1'000'000'000 + process.st_ctim.tv_nsec;
    {
        QMutexLocker lock(&mutex);
        if (const auto it = known.constFind(pid); it != known.cend() && it->started == started) {
            return it->entry;
        }
    }
    std::optional<QString> entry = launchVariableEntry(pid);
    if (!entry) {
        entry = scopeEntry(pid);
    }
    QMutexLocker lock(&mutex);
    if (known.size() > 512) {
        known.clear();  // processes come and go; a few hundred is more than any session switches between
    }
    known.insert(pid, {started, entry});
    return entry;
}

std::optional<QString> applicationIdentifierOf(pid_t pid, const std::optional<QString>& applicationId,
                                               const std::optional<QString>& windowClass) {
    if (applicationId && !applicationId->isEmpty()) {
        return applicationId;
    }
    if (std::optional<QString> entry = launchedDesktopEntry(pid)) {
        return entry;
    }
    if (windowClass && !windowClass->isEmpty()) {
        return windowClass;
    }
    if (const QString program = programFileName(pid); !program.isEmpty()) {
        return program;
    }
    const QStringList names = processNames(pid);
    return names.isEmpty() ? std::nullopt : std::optional(names.first());
}

}  // namespace cv

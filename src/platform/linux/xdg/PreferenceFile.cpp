#include "platform/linux/xdg/PreferenceFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cv {

namespace {

FileStamp stampOf(const struct stat& status) {
    return FileStamp{status.st_dev, status.st_ino, status.st_size,
                     qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec};
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

std::optional<FileStamp> fileStamp(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    return stampOf(status);
}

PreferenceFileRead readPreferenceFile(const QString& path) {
    PreferenceFileRead read;
    // Not blocking: a FIFO put in the file's place would hold the open until someone writes to it.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        const int error = errno;
        read.outcome = error == ENOENT || error == ENOTDIR ? PreferenceFileRead::Outcome::Missing
                       : error == EACCES || error == EPERM ? PreferenceFileRead::Outcome::Denied
                                                           : PreferenceFileRead::Outcome::Malformed;
        read.error = systemError(error);
        return read;
    }
    QFile file;
    file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    struct stat status {};
    ::fstat(descriptor, &status);
    read.stamp = stampOf(status);
    read.outcome = PreferenceFileRead::Outcome::Malformed;
    if (!S_ISREG(status.st_mode)) {
        read.error = QStringLiteral("not a regular file");
        return read;
    }
    if (status.st_size > maximumPreferenceFileSize) {
        read.error = QStringLiteral("larger than %1 MiB").arg(maximumPreferenceFileSize >> 20);
        return read;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        read.error = file.errorString();
        return read;
    }
    std::optional<PreferenceDocument> document = decodePreferenceDocument(bytes);
    if (!document) {
        read.error = QStringLiteral("not a preference document");
        return read;
    }
    read.outcome = document->format > preferenceFormat ? PreferenceFileRead::Outcome::Newer
                                                       : PreferenceFileRead::Outcome::Read;
    read.document = std::move(*document);
    return read;
}

PreferenceFileWrite writePreferenceFile(const QString& path, const QByteArray& bytes) {
    // Without commit() QSaveFile removes its temporary file; a crash may leave it, for the next writer to
    // remove.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        written = file.write(bytes) == bytes.size() && file.commit();
    }
    if (!written) {
        const QFileInfo link(path);
        return {std::nullopt,
                QStringLiteral("the preferences file %1%2 cannot be written (%3)")
                    .arg(path,
                         link.isSymLink() ? QStringLiteral(", a link to %1,").arg(link.symLinkTarget())
                                          : QString(),
                         file.errorString())};
    }
    return {fileStamp(path), {}};
}

}  // namespace cv

#include "platform/linux/install/SealedFileList.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace cv {

namespace {

bool plainRelativePath(const QString& path) {
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\'))) {
        return false;
    }
    const QStringList parts = path.split(QLatin1Char('/'));
    return !parts.contains(QString()) && !parts.contains(QStringLiteral(".")) &&
           !parts.contains(QStringLiteral(".."));
}

std::optional<QByteArray> sha256Of(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        return std::nullopt;
    }
    return hash.result();
}

}  // namespace

std::optional<SealedFileList> SealedFileList::parse(const QByteArray& text) {
    static const QRegularExpression line(QStringLiteral("^([0-9a-f]{64})  (.+)$"));
    SealedFileList list;
    for (const QByteArray& raw : text.split('\n')) {
        if (raw.isEmpty()) {
            continue;
        }
        const auto match = line.match(QString::fromUtf8(raw));
        const QString path = match.captured(2);
        if (!match.hasMatch() || !plainRelativePath(path) || list.hashes_.contains(path)) {
            return std::nullopt;
        }
        list.hashes_.insert(path, QByteArray::fromHex(match.captured(1).toLatin1()));
        for (qsizetype slash = path.lastIndexOf(u'/'); slash > 0; slash = path.lastIndexOf(u'/', slash - 1)) {
            list.folders_.insert(path.left(slash));
        }
    }
    return list;
}

std::optional<QString> SealedFileList::mismatchIn(const QString& folder, const QStringList& unlisted) const {
    const QDir root(folder);
    QDirIterator files(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    qsizetype listedSeen = 0;
    while (files.hasNext()) {
        const QFileInfo info = files.nextFileInfo();
        const QString path = root.relativeFilePath(info.filePath());
        if (info.isSymLink() || !(info.isFile() || info.isDir())) {
            return QStringLiteral("%1 is neither a file nor a folder.").arg(path);
        }
        if (info.isDir()) {
            // Only the folders that lead to listed files: an empty or unlisted folder is no part of a
            // release.
            if (!folders_.contains(path)) {
                return QStringLiteral("%1 is a folder that its sealed file list does not name.").arg(path);
            }
            continue;
        }
        if (unlisted.contains(path)) {
            continue;
        }
        const auto listed = hashes_.constFind(path);
        if (listed == hashes_.cend()) {
            return QStringLiteral("%1 is not in its sealed file list.").arg(path);
        }
        if (sha256Of(info.filePath()) != *listed) {
            return QStringLiteral("%1 differs from its sealed hash.").arg(path);
        }
        ++listedSeen;
    }
    if (listedSeen != hashes_.size()) {
        for (auto it = hashes_.cbegin(); it != hashes_.cend(); ++it) {
            if (!QFileInfo(root.filePath(it.key())).isFile()) {
                return QStringLiteral("%1 is missing.").arg(it.key());
            }
        }
    }
    return std::nullopt;
}

}  // namespace cv

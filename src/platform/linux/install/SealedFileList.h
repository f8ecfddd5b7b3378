#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace cv {

// The list of a sealed folder: each file's path relative to the folder and its SHA-256.
class SealedFileList {
public:
    // From sha256sum's output; nothing when a line is not "<64 hex digits>  <path>" with a plain relative
    // path, or a path comes twice.
    static std::optional<SealedFileList> parse(const QByteArray& text);

    // What differs between the list and the files of `folder` (but `unlisted`, the seal's own files): a file
    // missing, changed, not listed, a folder that leads to no listed file, or anything but a file or folder;
    // nothing when they agree.
    std::optional<QString> mismatchIn(const QString& folder, const QStringList& unlisted) const;

private:
    QHash<QString, QByteArray> hashes_;  // relative path -> raw SHA-256
    QSet<QString> folders_;              // every folder on the way to a listed file
};

}  // namespace cv

#pragma once

#include "platform/ArchiveUnpacker.h"

namespace cv {

// Unpacks tar archives (plain, gzip, xz or bzip2) with libarchive. Every entry is checked before anything
// of it is written: regular files and folders only, relative paths without "..", and no more than
// `maxBytes` of file contents in all. Modes keep their permission bits, without set-id bits; owners are not
// restored.
class LibarchiveUnpacker final : public ArchiveUnpacker {
public:
    static constexpr qint64 defaultMaxBytes = qint64(1) << 30;  // 1 GiB: far beyond any release

    explicit LibarchiveUnpacker(qint64 maxBytes = defaultMaxBytes) : maxBytes_(maxBytes) {}
    std::optional<QString> unpack(const QString& archivePath, const QString& folder) const override;

private:
    qint64 maxBytes_;
};

}  // namespace cv

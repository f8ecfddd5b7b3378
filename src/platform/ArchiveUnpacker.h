#pragma once

#include <QString>

#include <optional>

namespace cv {

// Unpacks a release archive into a folder. Only regular files and folders below the folder are made: an
// archive with anything else (links, devices, absolute paths, "..") or past the size limit is refused.
// Callable from any thread; it may take seconds, so never on the main thread.
class ArchiveUnpacker {
public:
    virtual ~ArchiveUnpacker() = default;
    // Nothing on success, else the reader's description of what is wrong (what was unpacked stays).
    virtual std::optional<QString> unpack(const QString& archivePath, const QString& folder) const = 0;
};

}  // namespace cv

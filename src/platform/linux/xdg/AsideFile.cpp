#include "platform/linux/xdg/AsideFile.h"

#include <QFile>
#include <QFileInfo>

namespace cv {

std::optional<QString> moveAside(const QString& path, const QDateTime& when) {
    // Bounds the search should the folder be full of aside files from this very millisecond.
    constexpr int maxAttempts = 100;
    const QString stem = path + QStringLiteral(".corrupt-") +
                         when.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'"));
    for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
        const QString candidate = attempt == 1 ? stem : stem + u'-' + QString::number(attempt);
        if (QFileInfo::exists(candidate)) {
            continue;
        }
        // QFile::rename never replaces an existing file, and renames folders too.
        if (!QFile::rename(path, candidate)) {
            return std::nullopt;
        }
        return candidate;
    }
    return std::nullopt;
}

}  // namespace cv

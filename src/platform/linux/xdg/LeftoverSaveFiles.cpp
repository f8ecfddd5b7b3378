#include "platform/linux/xdg/LeftoverSaveFiles.h"

#include "util/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace cv {

int removeLeftoverSaveFiles(const QString& path) {
    const QFileInfo target(path);
    const QDir folder = target.absoluteDir();
    const QRegularExpression ours(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(target.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
    int removed = 0;
    const QStringList candidates =
        folder.entryList({target.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden);
    for (const QString& name : candidates) {
        if (!ours.match(name).hasMatch()) {
            continue;
        }
        if (QFile::remove(folder.filePath(name))) {
            ++removed;
            qCDebug(lcPreferences, "removed %s, left by a writer that stopped before renaming it",
                    qUtf8Printable(folder.filePath(name)));
        }
    }
    return removed;
}

}  // namespace cv

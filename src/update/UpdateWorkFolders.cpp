#include "update/UpdateWorkFolders.h"

#include "util/Logging.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace cv {

namespace {

const auto attemptPrefix = QStringLiteral("attempt-");

constexpr QFileDevice::Permissions ownerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

}  // namespace

std::optional<QString> UpdateWorkFolders::make(QString* error) const {
    if (root_.isEmpty() || !QDir().mkpath(root_) || !QFile::setPermissions(root_, ownerOnly)) {
        *error = QStringLiteral("cannot make the folder %1").arg(root_);
        return std::nullopt;
    }
    // mkdtemp: a new name, mode 0700, made by this call or not at all.
    QTemporaryDir folder(root_ + QLatin1Char('/') + attemptPrefix + QStringLiteral("XXXXXX"));
    if (!folder.isValid()) {
        *error = folder.errorString();
        return std::nullopt;
    }
    folder.setAutoRemove(false);
    return folder.path();
}

void UpdateWorkFolders::removeLeftovers() const {
    if (root_.isEmpty()) {
        return;
    }
    const QFileInfoList entries =
        QDir(root_).entryInfoList({attemptPrefix + QLatin1Char('*')},
                                  QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (isLeftover(entry)) {
            qCInfo(lcUpdate, "removing %s, left by an update that did not finish",
                   qUtf8Printable(entry.filePath()));
            remove(entry.filePath());
        }
    }
}

bool UpdateWorkFolders::isLeftover(const QFileInfo& entry) {
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(
        -std::chrono::duration_cast<std::chrono::seconds>(leftoverAge).count());
    return entry.isDir() && !entry.isSymLink() && entry.lastModified() <= before;
}

void UpdateWorkFolders::remove(const QString& folder) {
    if (!QDir(folder).removeRecursively()) {
        qCWarning(lcUpdate, "could not remove %s", qUtf8Printable(folder));
    }
}

}  // namespace cv

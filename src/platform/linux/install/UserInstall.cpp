#include "platform/linux/install/UserInstall.h"

#include "platform/linux/install/MinisignSealVerifier.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace cv {

UserInstall::UserInstall(QString programFolder) : programFolder_(std::move(programFolder)) {}

InstallLocation UserInstall::locate() const {
    const QString programFolder =
        QFileInfo(programFolder_.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder_)
            .canonicalFilePath();
    const QString top = QFileInfo(programFolder).path();
    const bool sealed = QFileInfo(programFolder).fileName() == QStringLiteral("bin") &&
                        QFileInfo::exists(top + QLatin1Char('/') + MinisignSealVerifier::listName) &&
                        QFileInfo::exists(top + QLatin1Char('/') + MinisignSealVerifier::signatureName);
    if (sealed) {
        return {top, {}};
    }
    if (programFolder.startsWith(QStringLiteral("/usr/"))) {
        return {
            {},
            QStringLiteral("Cindervault was installed by a system package and cannot update itself. Update "
                           "it with the system's package manager.")};
    }
    return {{},
            QStringLiteral("Cindervault is not running from a release install (%1) and cannot update itself. "
                           "Unpack the release archive and run bin/cindervault from there.")
                .arg(QDir::toNativeSeparators(programFolder))};
}

qint64 UserInstall::processId() const {
    return QCoreApplication::applicationPid();
}

QString updateWorkRoot() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/cindervault/updates");
}

}  // namespace cv

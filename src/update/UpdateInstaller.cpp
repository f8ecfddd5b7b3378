#include "update/UpdateInstaller.h"

#include "update/UpdaterScript.h"
#include "update/VersionComparison.h"
#include "util/Logging.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

namespace cv {

namespace {

const auto installFolderName = QStringLiteral("Cindervault");
const auto scriptName = QStringLiteral("cindervault-updater.sh");

// Removes the unpacked update ("detach"); what cannot be removed is only worth a line.
void detach(const QString& mountPoint) {
    if (!QDir(mountPoint).removeRecursively()) {
        qCWarning(lcUpdate, "could not remove the unpacked update %s", qUtf8Printable(mountPoint));
    }
}

QString failedVerification(const QString& why) {
    return QStringLiteral("The update failed verification: %1").arg(why);
}

}  // namespace

UpdateInstaller::UpdateInstaller(std::shared_ptr<const ArchiveUnpacker> unpacker,
                                 std::shared_ptr<const SealVerifier> seals,
                                 std::shared_ptr<const ProcessStarter> starter, QString workRoot,
                                 QString runningVersion)
    : unpacker_(std::move(unpacker))
    , seals_(std::move(seals))
    , starter_(std::move(starter))
    , workFolders_(std::move(workRoot))
    , runningVersion_(std::move(runningVersion)) {}

QString UpdateInstaller::versionFilePath(const QString& installFolder) {
    return installFolder + QStringLiteral("/share/cindervault/VERSION");
}

std::optional<QString> UpdateInstaller::refusal(const InstallLocation& location) const {
    if (!location.updatable()) {
        return location.refusal.isEmpty() ? QStringLiteral("Cindervault cannot find its own install.")
                                          : location.refusal;
    }
    if (!seals_->hasTrustedKey()) {
        return QStringLiteral("This build cannot verify updates, so it does not install them.");
    }
    return std::nullopt;
}

std::optional<QString> UpdateInstaller::install(const QString& archivePath, const Target& target) const {
    const QString mountPoint = target.workFolder + QStringLiteral("/Cindervault-mount-") +
                               QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    QDir().mkpath(mountPoint);  // a failure shows as the unpacking's own

    if (const auto error = unpacker_->unpack(archivePath, mountPoint)) {
        detach(mountPoint);
        return QStringLiteral("Failed to unpack the update: ") + *error;
    }
    const QString newFolder = mountPoint + QLatin1Char('/') + installFolderName;
    if (!QFileInfo(newFolder).isDir()) {
        detach(mountPoint);
        return QStringLiteral("Cindervault not found in the update.");
    }
    if (auto failure = verify(newFolder, target)) {
        detach(mountPoint);
        return failure;
    }

    const QString scriptPath = target.workFolder + QLatin1Char('/') + scriptName;
    const QString script = updaterScriptText(
        {target.processId, target.folder, newFolder, mountPoint, archivePath, scriptPath, target.workFolder});
    if (auto failure = writeScript(scriptPath, script)) {
        detach(mountPoint);
        return failure;
    }
    if (const auto error = starter_->startDetached(QStringLiteral("/bin/bash"), {scriptPath})) {
        detach(mountPoint);
        return QStringLiteral("Failed to launch updater: ") + *error;
    }
    qCInfo(lcUpdate, "the updater script runs: %s replaces %s once this program has quit",
           qUtf8Printable(newFolder), qUtf8Printable(target.folder));
    return std::nullopt;
}

std::optional<QString> UpdateInstaller::verify(const QString& newFolder, const Target& target) const {
    const SealVerdict verdict = seals_->verify(newFolder);
    if (!verdict.sealed) {
        qCWarning(lcUpdate, "the update is not sealed: %s", qUtf8Printable(verdict.problem));
        return failedVerification(verdict.problem);
    }
    const auto installed = seals_->signerKeyId(target.folder);
    if (!installed || *installed != verdict.keyId) {
        qCWarning(lcUpdate, "the update is signed by key %s, the install by %s",
                  qUtf8Printable(verdict.keyId), qUtf8Printable(installed.value_or(QStringLiteral("none"))));
        return failedVerification(QStringLiteral("it is signed by another key than the installed program."));
    }
    return checkVersion(newFolder);
}

// The version is taken from the sealed folder itself, never from what the manifest said: a release signed
// with our key but older than the running program (a replayed one) is refused.
std::optional<QString> UpdateInstaller::checkVersion(const QString& newFolder) const {
    QFile file(versionFilePath(newFolder));
    constexpr qint64 longestVersionLine = 256;
    const QByteArray line =
        file.open(QIODevice::ReadOnly) ? file.read(longestVersionLine).trimmed() : QByteArray();
    const QString version = QString::fromUtf8(line).section(QLatin1Char(' '), 0, 0);
    static const QRegularExpression dotted(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    if (!dotted.match(version).hasMatch()) {
        qCWarning(lcUpdate, "the update does not say its version: \"%s\"", line.constData());
        return failedVerification(QStringLiteral("it does not say which version it is."));
    }
    if (!isNewerVersion(version, runningVersion_)) {
        qCWarning(lcUpdate, "the update holds version %s, the running program is %s", qUtf8Printable(version),
                  qUtf8Printable(runningVersion_));
        return failedVerification(
            QStringLiteral("it holds version %1, which is not newer than this one (%2).")
                .arg(version, runningVersion_));
    }
    return std::nullopt;
}

std::optional<QString> UpdateInstaller::writeScript(const QString& scriptPath, const QString& text) const {
    QSaveFile file(scriptPath);
    const QByteArray bytes = text.toUtf8();
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    const QFileDevice::Permissions mode0755 =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
        QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    if (!written) {
        return QStringLiteral("Failed to create updater script: ") + file.errorString();
    }
    QFile made(scriptPath);
    if (!made.setPermissions(mode0755)) {
        return QStringLiteral("Failed to create updater script: ") + made.errorString();
    }
    return std::nullopt;
}

}  // namespace cv

#pragma once

#include "platform/ArchiveUnpacker.h"
#include "platform/ProcessStarter.h"
#include "platform/RunningInstall.h"
#include "platform/SealVerifier.h"
#include "update/UpdateWorkFolders.h"

#include <QString>

#include <memory>
#include <optional>

namespace cv {

// The install of a downloaded update: unpack the archive into a fresh folder of the attempt's private folder,
// check that it holds a "Cindervault" folder sealed by the key of the running install's own seal whose sealed
// version is newer than the running one, write the updater script there and start it. Any failure removes
// the unpacked folder and leaves the install untouched.
// install() runs on a background thread (it unpacks, hashes and starts bash); the services it holds are
// shared with that thread for as long as it needs them.
class UpdateInstaller {
public:
    struct Target {
        QString folder;        // the running install's folder
        qint64 processId = 0;  // the running program, which the script waits for
        QString workFolder;    // the attempt's private folder, which holds the archive; the script removes it
    };

    // `workRoot`: where attempts get their private folders (see UpdateWorkFolders); `runningVersion`: the
    // version of the running program, which a release must be newer than.
    UpdateInstaller(std::shared_ptr<const ArchiveUnpacker> unpacker,
                    std::shared_ptr<const SealVerifier> seals, std::shared_ptr<const ProcessStarter> starter,
                    QString workRoot, QString runningVersion);

    // Why an update of this install cannot even start (not a sealed user install, no trusted key); nothing
    // when it can. Cheap: callable on the main thread.
    std::optional<QString> refusal(const InstallLocation& location) const;

    // Nothing once the script runs (the program should quit now), else the message for the user.
    std::optional<QString> install(const QString& archivePath, const Target& target) const;

    const UpdateWorkFolders& workFolders() const { return workFolders_; }

    // Where a sealed install says which version it is: "1.2.0 (7)", its version then its build.
    static QString versionFilePath(const QString& installFolder);

private:
    std::optional<QString> verify(const QString& newFolder, const Target& target) const;
    std::optional<QString> checkVersion(const QString& newFolder) const;
    std::optional<QString> writeScript(const QString& scriptPath, const QString& text) const;

    std::shared_ptr<const ArchiveUnpacker> unpacker_;
    std::shared_ptr<const SealVerifier> seals_;
    std::shared_ptr<const ProcessStarter> starter_;
    UpdateWorkFolders workFolders_;
    QString runningVersion_;
};

}  // namespace cv

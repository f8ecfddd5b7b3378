#pragma once

#include "platform/RunningInstall.h"

namespace cv {

// The running program's install, from the folder of its executable: a sealed user install when that folder
// is "bin" of a folder holding the seal (MinisignSealVerifier's files), a system package when it lies below
// /usr, and anything else (a build tree, a copied binary) cannot be updated in place.
class UserInstall final : public RunningInstall {
public:
    // `programFolder`: the folder of the running executable; the application's own when empty.
    explicit UserInstall(QString programFolder = {});

    InstallLocation locate() const override;
    qint64 processId() const override;

private:
    QString programFolder_;
};

// Where update attempts keep their private folders: "cindervault/updates" in the user's cache folder (not the
// shared temporary folder, where another user could take the names first; not the runtime folder, which is
// memory). Empty without a home.
QString updateWorkRoot();

}  // namespace cv

#pragma once

#include <QString>

namespace cv {

// The minisign public key (its base64 line) that releases are signed with: the build setting
// CINDERVAULT_UPDATE_PUBLIC_KEY, empty when the build has none (such a build installs no updates).
QString trustedUpdateKey();

}  // namespace cv

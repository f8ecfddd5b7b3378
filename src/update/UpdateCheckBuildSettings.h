#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace cv {

// Where the update manifest of a maker's web site on `host` is:
// "https://<host>/apps/cindervault/latest.json". None for an empty host, or one that makes no valid URL.
std::optional<QUrl> updateManifestUrl(const QString& host);

// The manifest URL of the maker's host compiled into this build; none for a build without one, which never
// checks for updates.
std::optional<QUrl> updateManifestUrlFromBuildSettings();

// How this build is updated.
enum class UpdateMethod {
    selfUpdater,     // the update check against the built-in host, and the signed self-updater
    packageManager,  // the system's package manager: the program checks for nothing
    none,            // nothing: no update host was built in
};

// How this build is updated: a package build (CINDERVAULT_UPDATES=package) by the package manager, whatever
// host it holds; any other by the self-updater when it holds a usable update host, else not at all.
UpdateMethod updateMethodFromBuildSettings();

// Whether a release may be downloaded from `url`: over HTTPS only, so nobody on the way can hand over another
// (an older, genuinely signed) release; a test build may also fetch over HTTP from this machine.
bool isAllowedDownloadUrl(const QUrl& url);

}  // namespace cv

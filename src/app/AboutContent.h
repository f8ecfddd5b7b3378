#pragma once

#include "platform/SystemInfo.h"

#include <QString>
#include <QUrl>

namespace cv {

// What the About window shows: texts with their fallbacks applied, and the links. The links are empty when
// the build names no maker's web site; the window then shows none.
struct AboutContent {
    QString appName;        // "Cindervault" when the build names none
    QString version;        // "0.0.0" when unknown
    QString build;          // "0" when unknown
    QString makerName;      // the credit, shown as the link to makerUrl
    QUrl makerUrl;          // the maker's web site, its root, over HTTPS
    QUrl productUrl;        // the product page on that site
    QString copyrightLine;  // "© <year> <holder>"
    QString rightsLine;     // the reservation of rights

    // "Version 1.4.2 (57)".
    QString versionLine() const;
    // The copyright line over the rights line, leaving out an empty one.
    QString copyrightNotice() const;
};

// The build settings the content is made from (CMake cache variables, see src/CMakeLists.txt).
struct AboutBuildSettings {
    QString appName;
    QString makerHost;  // e.g. "example.com"; empty: no links
    QString copyright;  // the first line after the copyright sign, e.g. "2025 Orrowen"
    QString rightsNotice;

    // The settings compiled into this program.
    static AboutBuildSettings compiledIn();
};

// The content for this program: version and build from `system`; a host that does not make a valid HTTPS
// address is dropped with a warning, so that a link never points somewhere unintended.
AboutContent aboutContent(const SystemInfo& system, const AboutBuildSettings& settings);

}  // namespace cv

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

namespace cv {

// The update server's description of the latest release: one JSON object whose keys are matched exactly;
// keys not named here are ignored.
struct VersionManifest {
    QString version;      // required: the latest release, dotted, e.g. "1.4.2"
    QString downloadUrl;  // required: where its archive is, as written (parsed by whoever uses it)
    std::optional<QString> build;
    std::optional<QString> releaseDate;
    std::optional<QString> releaseNotes;
    std::optional<QString> minimumSystemVersion;  // type-checked only: the running system is not compared
    std::optional<qint64> size;  // the archive's size in bytes, when stated: the download may not exceed it

    // Why a body is not a manifest, in words a user may read after "Could not read the update information: ".
    struct DecodeFailure {
        QString description;
    };

    // The manifest in `body`. A required key that is missing or not a string, an optional key that holds
    // anything but a string or null ("size": a whole number of bytes above 0, or null), makes the whole
    // document unreadable.
    static std::variant<VersionManifest, DecodeFailure> decode(const QByteArray& body);
};

}  // namespace cv

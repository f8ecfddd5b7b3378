#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

namespace cv {

// What a successful check learnt about the latest release.
struct UpdateCheckResult {
    QString latestVersion;  // the manifest's "version", unchanged
    std::optional<QString> releaseDate;
    QUrl downloadURL;  // what the self-updater is given
    std::optional<QString> releaseNotes;
    bool isNewer = false;  // latestVersion is newer than the running version
    std::optional<qint64> downloadSize =
        std::nullopt;  // the manifest's "size": the most the download may bring

    bool operator==(const UpdateCheckResult&) const = default;
};

// Why a check failed. description() is the text the settings window shows.
class UpdateCheckError {
public:
    enum class Kind {
        Network,          // no answer came; the payload is the transport's own text
        Decode,           // the body is not a manifest; the payload says why
        InvalidResponse,  // not a 2xx HTTP answer with a body, or a download URL that does not parse
    };

    static UpdateCheckError network(QString transportError) {
        return {Kind::Network, std::move(transportError)};
    }
    static UpdateCheckError decode(QString decodingError) { return {Kind::Decode, std::move(decodingError)}; }
    static UpdateCheckError invalidResponse() { return {Kind::InvalidResponse, {}}; }

    Kind kind() const { return kind_; }
    // The underlying error's text; empty for InvalidResponse.
    const QString& detail() const { return detail_; }
    QString description() const;
    // The kind as crash reports name it: "UpdateCheckError.network", ".decode" or ".invalidResponse".
    QString typeName() const;

    bool operator==(const UpdateCheckError&) const = default;

private:
    UpdateCheckError(Kind kind, QString detail) : kind_(kind), detail_(std::move(detail)) {}

    Kind kind_;
    QString detail_;
};

// The outcome of one check: a result or an error.
class UpdateCheckOutcome {
public:
    // Implicit, so that either value can be returned or passed where an outcome is expected.
    UpdateCheckOutcome(UpdateCheckResult result) : value_(std::move(result)) {}
    UpdateCheckOutcome(UpdateCheckError error) : value_(std::move(error)) {}

    // Exactly one of the two is set.
    const UpdateCheckResult* result() const { return std::get_if<UpdateCheckResult>(&value_); }
    const UpdateCheckError* error() const { return std::get_if<UpdateCheckError>(&value_); }

private:
    std::variant<UpdateCheckResult, UpdateCheckError> value_;
};

}  // namespace cv

// The value of the updateAvailable notification's "update" entry.
Q_DECLARE_METATYPE(cv::UpdateCheckResult)

#include "update/VersionManifest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace cv {

namespace {

using Failure = VersionManifest::DecodeFailure;

// Reads the manifest's keys one after the other; the first key of the wrong shape is kept as the failure
// and every later read answers nothing.
class ManifestReader {
public:
    explicit ManifestReader(const QJsonObject& object) : object_(object) {}

    QString required(const char* key) {
        const QJsonValue value = object_.value(QLatin1StringView(key));
        if (value.isUndefined()) {
            fail(QStringLiteral("the required key \"%1\" is missing.").arg(QLatin1StringView(key)));
        } else if (!value.isString()) {
            fail(QStringLiteral("the key \"%1\" does not hold a string.").arg(QLatin1StringView(key)));
        }
        return value.toString();
    }

    std::optional<QString> optional(const char* key) {
        const QJsonValue value = object_.value(QLatin1StringView(key));
        if (value.isString()) {
            return value.toString();
        }
        if (!value.isUndefined() && !value.isNull()) {
            fail(QStringLiteral("the key \"%1\" holds neither a string nor null.")
                     .arg(QLatin1StringView(key)));
        }
        return std::nullopt;
    }

    std::optional<qint64> optionalSize(const char* key) {
        const QJsonValue value = object_.value(QLatin1StringView(key));
        if (value.isUndefined() || value.isNull()) {
            return std::nullopt;
        }
        // Doubles hold every whole number up to 2^53, far past any archive.
        const double number = value.toDouble(-1);
        if (!value.isDouble() || number < 1 || number > 9e15 || number != double(qint64(number))) {
            fail(QStringLiteral("the key \"%1\" does not hold a size in bytes.").arg(QLatin1StringView(key)));
            return std::nullopt;
        }
        return qint64(number);
    }

    const std::optional<Failure>& failure() const { return failure_; }

private:
    void fail(QString description) {
        if (!failure_) {
            failure_ = Failure{std::move(description)};
        }
    }

    const QJsonObject& object_;
    std::optional<Failure> failure_;
};

}  // namespace

std::variant<VersionManifest, Failure> VersionManifest::decode(const QByteArray& body) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return Failure{QStringLiteral("the data is not valid JSON (%1 at offset %2).")
                           .arg(parseError.errorString())
                           .arg(parseError.offset)};
    }
    if (!document.isObject()) {
        return Failure{QStringLiteral("the data is not a JSON object.")};
    }
    const QJsonObject object = document.object();
    ManifestReader reader(object);
    VersionManifest manifest;
    manifest.version = reader.required("version");
    manifest.build = reader.optional("build");
    manifest.downloadUrl = reader.required("downloadUrl");
    manifest.releaseDate = reader.optional("releaseDate");
    manifest.releaseNotes = reader.optional("releaseNotes");
    manifest.minimumSystemVersion = reader.optional("minimumSystemVersion");
    manifest.size = reader.optionalSize("size");
    if (reader.failure()) {
        return *reader.failure();
    }
    return manifest;
}

}  // namespace cv

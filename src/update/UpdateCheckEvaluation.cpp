#include "update/UpdateCheckEvaluation.h"

#include "update/TransferFailureText.h"
#include "update/UpdateCheckBuildSettings.h"
#include "update/VersionComparison.h"
#include "update/VersionManifest.h"
#include "util/Logging.h"

namespace cv {

namespace {

bool isSuccessStatus(const std::optional<int>& status) {
    return status && *status >= 200 && *status <= 299;
}

// A download URL that can be fetched as written (strictly well-formed, with a scheme of its own), over a
// transport that is allowed.
std::optional<QUrl> parsedDownloadUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) {
        return std::nullopt;
    }
    if (!isAllowedDownloadUrl(url)) {
        qCWarning(lcUpdate, "the manifest offers a download over %s, which is not taken: %s",
                  qUtf8Printable(url.scheme()), qUtf8Printable(url.toDisplayString()));
        return std::nullopt;
    }
    return url;
}

}  // namespace

UpdateCheckOutcome evaluateUpdateAnswer(const HttpAnswer& answer, QStringView runningVersion) {
    if (answer.transportError) {
        return UpdateCheckError::network(transferFailureText(QStringLiteral("The update check"),
                                                             answer.failure, manifestTransferLimits,
                                                             *answer.transportError));
    }
    if (!isSuccessStatus(answer.status) || !answer.hasBody) {
        return UpdateCheckError::invalidResponse();
    }
    auto decoded = VersionManifest::decode(answer.body);
    if (auto* failure = std::get_if<VersionManifest::DecodeFailure>(&decoded)) {
        return UpdateCheckError::decode(failure->description);
    }
    const auto& manifest = std::get<VersionManifest>(decoded);
    const std::optional<QUrl> downloadURL = parsedDownloadUrl(manifest.downloadUrl);
    if (!downloadURL) {
        return UpdateCheckError::invalidResponse();
    }
    return UpdateCheckResult{manifest.version,
                             manifest.releaseDate,
                             *downloadURL,
                             manifest.releaseNotes,
                             isNewerVersion(manifest.version, runningVersion),
                             manifest.size};
}

}  // namespace cv

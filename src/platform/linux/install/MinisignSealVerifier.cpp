#include "platform/linux/install/MinisignSealVerifier.h"

#include "platform/linux/install/SealedFileList.h"

#include <QFile>

namespace cv {

namespace {

std::optional<QByteArray> contentsOf(const QString& path, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes) {
        return std::nullopt;
    }
    return file.readAll();
}

constexpr qint64 maxSignatureBytes = 4096;
constexpr qint64 maxListBytes = 16 << 20;

}  // namespace

const QString MinisignSealVerifier::listName = QStringLiteral("SEALED-FILES");
const QString MinisignSealVerifier::signatureName = QStringLiteral("SEALED-FILES.minisig");

MinisignSealVerifier::MinisignSealVerifier(const QString& trustedKey)
    : key_(MinisignPublicKey::fromText(trustedKey.toLatin1())) {}

SealVerdict MinisignSealVerifier::verify(const QString& folder) const {
    if (!key_) {
        return SealVerdict::failure(QStringLiteral("this build cannot verify updates."));
    }
    const auto signatureText = contentsOf(folder + QLatin1Char('/') + signatureName, maxSignatureBytes);
    const auto list = contentsOf(folder + QLatin1Char('/') + listName, maxListBytes);
    if (!signatureText || !list) {
        return SealVerdict::failure(QStringLiteral("it has no sealed file list."));
    }
    const auto signature = MinisignSignature::parse(*signatureText);
    if (!signature) {
        return SealVerdict::failure(QStringLiteral("its file list's signature cannot be read."));
    }
    if (const auto problem = verifyMinisign(*key_, *signature, *list)) {
        return SealVerdict::failure(QStringLiteral("its file list: %1.").arg(*problem));
    }
    const auto entries = SealedFileList::parse(*list);
    if (!entries) {
        return SealVerdict::failure(QStringLiteral("its file list cannot be read."));
    }
    if (const auto problem = entries->mismatchIn(folder, {listName, signatureName})) {
        return SealVerdict::failure(*problem);
    }
    return {true, minisignKeyIdText(signature->keyId), {}};
}

std::optional<QString> MinisignSealVerifier::signerKeyId(const QString& folder) const {
    const auto text = contentsOf(folder + QLatin1Char('/') + signatureName, maxSignatureBytes);
    const auto signature = text ? MinisignSignature::parse(*text) : std::nullopt;
    if (!signature) {
        return std::nullopt;
    }
    return minisignKeyIdText(signature->keyId);
}

}  // namespace cv

#pragma once

#include "platform/SealVerifier.h"
#include "platform/linux/install/Minisign.h"

namespace cv {

// The seal of an install folder, at its top: "SEALED-FILES" lists every other file as sha256sum writes it
// ("<64 hex digits>  <path relative to the folder>", one a line, paths without links, "." or ".."), and
// "SEALED-FILES.minisig" is minisign's signature of that list. The trusted key is the base64 line of a
// minisign public key; an empty or unreadable one verifies nothing.
class MinisignSealVerifier final : public SealVerifier {
public:
    static const QString listName;
    static const QString signatureName;

    explicit MinisignSealVerifier(const QString& trustedKey);

    bool hasTrustedKey() const override { return key_.has_value(); }
    SealVerdict verify(const QString& folder) const override;
    std::optional<QString> signerKeyId(const QString& folder) const override;

private:
    std::optional<MinisignPublicKey> key_;
};

}  // namespace cv

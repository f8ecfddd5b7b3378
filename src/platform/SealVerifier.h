#pragma once

#include <QString>

#include <optional>

namespace cv {

// Whether an install folder is sealed, and by whom.
struct SealVerdict {
    bool sealed = false;
    QString keyId;    // the signing key's id (upper-case hex), when sealed
    QString problem;  // what is wrong, when not sealed

    static SealVerdict failure(QString problem) { return {false, {}, std::move(problem)}; }
};

// The seal of an install folder: a list of every file with its SHA-256, signed by the maker's key.
// Callable from any thread; verifying reads every file, so never on the main thread.
class SealVerifier {
public:
    virtual ~SealVerifier() = default;
    // Whether this build knows the key that releases are signed with; without it nothing verifies.
    virtual bool hasTrustedKey() const = 0;
    // Sealed when the list is signed by the trusted key and names exactly the folder's files, each with
    // its hash.
    virtual SealVerdict verify(const QString& folder) const = 0;
    // The id of the key the folder's seal names as its signer, unchecked; nothing when there is no seal.
    virtual std::optional<QString> signerKeyId(const QString& folder) const = 0;
};

}  // namespace cv

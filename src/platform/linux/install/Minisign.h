#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace cv {

// A minisign public key: "Ed", an 8-byte key id and a 32-byte Ed25519 key, in base64.
struct MinisignPublicKey {
    QByteArray keyId;  // 8 bytes, as stored
    QByteArray key;    // 32 bytes

    bool operator==(const MinisignPublicKey&) const = default;
    // From the base64 line alone or from a whole key file (the line after its comment).
    static std::optional<MinisignPublicKey> fromText(const QByteArray& text);
};

// A minisign signature file: the untrusted comment, the signature line (algorithm "Ed" over the data or "ED"
// over its BLAKE2b-512 hash, key id, Ed25519 signature), the trusted comment and its global signature (over
// the signature and the trusted comment).
struct MinisignSignature {
    bool prehashed = false;
    QByteArray keyId;            // 8 bytes
    QByteArray signature;        // 64 bytes
    QByteArray trustedComment;   // the text after "trusted comment: "
    QByteArray globalSignature;  // 64 bytes

    static std::optional<MinisignSignature> parse(const QByteArray& text);
};

// A key id as minisign prints it: upper-case hex of the stored bytes in reverse order.
QString minisignKeyIdText(const QByteArray& keyId);

// Nothing when `signature` is `key`'s over `data`, its trusted comment included; else what is wrong.
std::optional<QString> verifyMinisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                                      const QByteArray& data);

}  // namespace cv

#include "platform/linux/install/Minisign.h"

#include <QList>

#include <sodium.h>

#include <algorithm>

namespace cv {

namespace {

constexpr qsizetype keyIdBytes = 8;

std::optional<QByteArray> strictBase64(const QByteArray& text, qsizetype expectedSize) {
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != expectedSize) {
        return std::nullopt;
    }
    return decoded.decoded;
}

bool signedBy(const QByteArray& key, const QByteArray& signature, const QByteArray& message) {
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(message.constData()),
                                       quint64(message.size()),
                                       reinterpret_cast<const unsigned char*>(key.constData())) == 0;
}

QByteArray blake2b512(const QByteArray& data) {
    QByteArray hash(crypto_generichash_BYTES_MAX, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), size_t(hash.size()),
                       reinterpret_cast<const unsigned char*>(data.constData()), quint64(data.size()),
                       nullptr, 0);
    return hash;
}

}  // namespace

std::optional<MinisignPublicKey> MinisignPublicKey::fromText(const QByteArray& text) {
    QList<QByteArray> lines = text.trimmed().split('\n');
    const auto decoded = strictBase64(lines.last(), 2 + keyIdBytes + crypto_sign_PUBLICKEYBYTES);
    if (!decoded || !decoded->startsWith("Ed")) {
        return std::nullopt;
    }
    return MinisignPublicKey{decoded->mid(2, keyIdBytes), decoded->mid(2 + keyIdBytes)};
}

std::optional<MinisignSignature> MinisignSignature::parse(const QByteArray& text) {
    const QList<QByteArray> lines = text.split('\n');
    static const QByteArray trustedPrefix = "trusted comment: ";
    if (lines.size() < 4 || !lines[0].startsWith("untrusted comment:") ||
        !lines[2].startsWith(trustedPrefix)) {
        return std::nullopt;
    }
    const auto line = strictBase64(lines[1], 2 + keyIdBytes + crypto_sign_BYTES);
    const auto global = strictBase64(lines[3], crypto_sign_BYTES);
    if (!line || !global) {
        return std::nullopt;
    }
    const QByteArray algorithm = line->left(2);
    if (algorithm != "Ed" && algorithm != "ED") {
        return std::nullopt;
    }
    QByteArray comment = lines[2].mid(trustedPrefix.size());
    if (comment.endsWith('\r')) {
        comment.chop(1);
    }
    return MinisignSignature{algorithm == "ED", line->mid(2, keyIdBytes), line->mid(2 + keyIdBytes), comment,
                             *global};
}

QString minisignKeyIdText(const QByteArray& keyId) {
    QByteArray reversed = keyId;
    std::reverse(reversed.begin(), reversed.end());
    return QString::fromLatin1(reversed.toHex().toUpper());
}

std::optional<QString> verifyMinisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                                      const QByteArray& data) {
    if (sodium_init() < 0) {
        return QStringLiteral("the signature library could not start");
    }
    if (signature.keyId != key.keyId) {
        return QStringLiteral("it is signed by key %1, not by the trusted key %2")
            .arg(minisignKeyIdText(signature.keyId), minisignKeyIdText(key.keyId));
    }
    if (!signedBy(key.key, signature.signature, signature.prehashed ? blake2b512(data) : data)) {
        return QStringLiteral("its signature does not match its contents");
    }
    if (!signedBy(key.key, signature.globalSignature, signature.signature + signature.trustedComment)) {
        return QStringLiteral("its trusted comment does not match its signature");
    }
    return std::nullopt;
}

}  // namespace cv

// Reading minisign keys and signatures made by the minisign tool, and verifying them with libsodium.
#include "platform/linux/install/Minisign.h"
#include "support/ReleaseFixture.h"

#include <QTemporaryDir>
#include <QTest>

using namespace cv;
using namespace cv::testing;

class MinisignTest : public QObject {
    Q_OBJECT

    QTemporaryDir temp_;
    SigningKey trusted_;
    SigningKey other_;
    QByteArray data_ = "3f2a...  bin/cindervault\n";

    // The signature of the test's data by `key` (prehashed, or the legacy form over the data itself).
    QByteArray signatureBy(const SigningKey& key, bool legacy) {
        const QString file = temp_.filePath(QStringLiteral("data"));
        const QString signature = temp_.filePath(QStringLiteral("data.minisig"));
        writeFile(file, data_);
        QStringList arguments = {QStringLiteral("-S"),
                                 QStringLiteral("-s"),
                                 key.secretPath,
                                 QStringLiteral("-m"),
                                 file,
                                 QStringLiteral("-x"),
                                 signature,
                                 QStringLiteral("-t"),
                                 QStringLiteral("release 2.0")};
        if (legacy) {
            arguments << QStringLiteral("-l");
        }
        return runTool(QStringLiteral("minisign"), arguments) ? contentsOf(signature) : QByteArray();
    }

private Q_SLOTS:
    void initTestCase() {
        trusted_ = makeSigningKey(temp_.filePath(QStringLiteral("trusted")));
        other_ = makeSigningKey(temp_.filePath(QStringLiteral("other")));
        QVERIFY(!trusted_.publicKey.isEmpty() && !other_.publicKey.isEmpty());
    }

    void readsTheToolsFormats() {
        const auto key =
            MinisignPublicKey::fromText(contentsOf(trusted_.secretPath + QStringLiteral(".pub")));
        QVERIFY(key);
        QCOMPARE(key, MinisignPublicKey::fromText(trusted_.publicKey.toLatin1()));
        // The id the tool names in the key file's comment (as a number: the tool leaves out leading zeros).
        const QByteArray comment =
            contentsOf(trusted_.secretPath + QStringLiteral(".pub")).split('\n').first();
        const QByteArray prefix = "untrusted comment: minisign public key ";
        QVERIFY(comment.startsWith(prefix));
        bool read = false;
        QCOMPARE(comment.mid(prefix.size()).toULongLong(&read, 16),
                 minisignKeyIdText(key->keyId).toULongLong(nullptr, 16));
        QVERIFY(read);
        const auto signature = MinisignSignature::parse(signatureBy(trusted_, false));
        QVERIFY(signature);
        QVERIFY(signature->prehashed);
        QCOMPARE(signature->keyId, key->keyId);
        QCOMPARE(signature->trustedComment, QByteArray("release 2.0"));
        QVERIFY(!MinisignSignature::parse("untrusted comment: x\nnot base64\ntrusted comment: y\nAAAA\n"));
        QVERIFY(!MinisignPublicKey::fromText("RWQ="));
    }

    void verifies_data() {
        QTest::addColumn<bool>("legacy");
        QTest::addColumn<QString>("tampering");
        QTest::addColumn<QString>("problem");  // empty: verifies
        for (const bool legacy : {false, true}) {
            const char* form = legacy ? "legacy " : "prehashed ";
            QTest::addRow("%sgood", form) << legacy << ""
                                          << "";
            QTest::addRow("%sdata", form) << legacy << "data"
                                          << "its signature does not match its contents";
            QTest::addRow("%strusted comment", form) << legacy << "trusted comment"
                                                     << "its trusted comment does not match its signature";
        }
        QTest::newRow("another key") << false << "another key"
                                     << "it is signed by key ";
        QTest::newRow("another key under the trusted id") << false << "key id"
                                                          << "its signature does not match its contents";
    }
    void verifies() {
        QFETCH(bool, legacy);
        QFETCH(QString, tampering);
        QFETCH(QString, problem);
        const auto key = MinisignPublicKey::fromText(trusted_.publicKey.toLatin1());
        const bool otherSigns =
            tampering == QStringLiteral("another key") || tampering == QStringLiteral("key id");
        auto signature = MinisignSignature::parse(signatureBy(otherSigns ? other_ : trusted_, legacy));
        QVERIFY(key && signature);
        QCOMPARE(signature->prehashed, !legacy);
        QByteArray data = data_;
        if (tampering == QStringLiteral("data")) {
            data[0] = '4';
        } else if (tampering == QStringLiteral("trusted comment")) {
            signature->trustedComment = "release 9.0";
        } else if (tampering == QStringLiteral("key id")) {
            signature->keyId = key->keyId;
        }
        const auto verdict = verifyMinisign(*key, *signature, data);
        if (problem.isEmpty()) {
            QCOMPARE(verdict, std::nullopt);
        } else {
            QVERIFY(verdict);
            QVERIFY2(verdict->startsWith(problem), qPrintable(*verdict));
        }
    }
};

QTEST_GUILESS_MAIN(MinisignTest)
#include "tst_minisign.moc"

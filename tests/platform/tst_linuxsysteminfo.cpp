#include "platform/linux/system/LinuxFactParsing.h"
#include "platform/linux/system/LinuxSystemInfo.h"

#include <QRegularExpression>
#include <QTest>

using namespace cv;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<QByteArray>)

class LinuxSystemInfoTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void paddedVersion_data();
    void paddedVersion();
    void distributionVersion_data();
    void distributionVersion();
    void dmiText_data();
    void dmiText();
    void languageCode_data();
    void languageCode();
    void readsThisSystem();
};

void LinuxSystemInfoTest::paddedVersion_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");
    QTest::newRow("major") << "12"
                           << "12.0.0";
    QTest::newRow("major.minor") << "12.8"
                                 << "12.8.0";
    QTest::newRow("complete") << "12.8.1"
                              << "12.8.1";
    QTest::newRow("extra part dropped") << "1.2.3.4"
                                        << "1.2.3";
    QTest::newRow("leading zero kept") << "22.04"
                                       << "22.04.0";
    QTest::newRow("suffix dropped") << "12.8~rc1"
                                    << "12.8.0";
    QTest::newRow("surrounding space") << " 12.8\n"
                                       << "12.8.0";
    QTest::newRow("empty") << ""
                           << "0.0.0";
    QTest::newRow("no number") << "unknown"
                               << "0.0.0";
}

void LinuxSystemInfoTest::paddedVersion() {
    QFETCH(QString, version);
    QFETCH(QString, expected);
    QCOMPARE(linuxfacts::paddedVersion(version), expected);
}

void LinuxSystemInfoTest::distributionVersion_data() {
    QTest::addColumn<QString>("versionId");
    QTest::addColumn<std::optional<QByteArray>>("debianVersion");
    QTest::addColumn<QString>("expected");
    using Debian = std::optional<QByteArray>;
    QTest::newRow("Debian point release") << "12" << Debian("12.8\n") << "12.8.0";
    QTest::newRow("no debian_version") << "12" << Debian() << "12.0.0";
    QTest::newRow("Debian testing") << "12" << Debian("trixie/sid\n") << "12.0.0";
    QTest::newRow("Ubuntu") << "22.04" << Debian("bookworm/sid\n") << "22.04.0";
    QTest::newRow("other major") << "12" << Debian("11.9\n") << "12.0.0";
    QTest::newRow("major is a prefix only") << "1" << Debian("12.8\n") << "1.0.0";
    QTest::newRow("no VERSION_ID") << "unknown" << Debian("12.8\n") << "0.0.0";
    QTest::newRow("empty debian_version") << "12" << Debian("") << "12.0.0";
}

void LinuxSystemInfoTest::distributionVersion() {
    QFETCH(QString, versionId);
    QFETCH(std::optional<QByteArray>, debianVersion);
    QFETCH(QString, expected);
    QCOMPARE(linuxfacts::distributionVersion(versionId, debianVersion), expected);
}

void LinuxSystemInfoTest::dmiText_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("expected");
    QTest::newRow("kernel line") << QByteArray("ThinkPad X1 Carbon Gen 11\n") << "ThinkPad X1 Carbon Gen 11";
    QTest::newRow("padded") << QByteArray("  Precision 5570   \n") << "Precision 5570";
    QTest::newRow("UTF-8") << QByteArray("Ma\xc3\xa7\xc3\xa3 Book\n") << u"Maçã Book"_s;
    QTest::newRow("invalid byte") << QByteArray("Box\xff One") << u"Box\uFFFD One"_s;
    QTest::newRow("zero byte ends it") << QByteArray("Desk\0junk", 9) << "Desk";
    QTest::newRow("empty") << QByteArray() << "";
}

void LinuxSystemInfoTest::dmiText() {
    QFETCH(QByteArray, raw);
    QFETCH(QString, expected);
    QCOMPARE(linuxfacts::dmiText(raw), expected);
}

void LinuxSystemInfoTest::languageCode_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "en";
    QTest::newRow("pt_BR") << QLocale(QLocale::Portuguese, QLocale::Brazil) << "pt";
    QTest::newRow("C") << QLocale::c() << "";
}

void LinuxSystemInfoTest::languageCode() {
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    QCOMPARE(linuxfacts::languageCode(locale), expected);
}

void LinuxSystemInfoTest::readsThisSystem() {
    const LinuxSystemInfo info;
    QVERIFY2(
        QRegularExpression(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+$")).match(info.osVersion()).hasMatch(),
        qPrintable(info.osVersion()));
    QVERIFY(info.appVersion().has_value());
    QCOMPARE(info.localeIdentifier(), QLocale::system().name());
    QCOMPARE(info.localeLanguageCode(), linuxfacts::languageCode(QLocale::system()));
}

QTEST_GUILESS_MAIN(LinuxSystemInfoTest)
#include "tst_linuxsysteminfo.moc"

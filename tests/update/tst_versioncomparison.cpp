#include "update/VersionComparison.h"

#include <QTest>

using namespace cv;

class VersionComparisonTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newerVersion_data();
    void newerVersion();
    void numbersOfAVersion_data();
    void numbersOfAVersion();
};

void VersionComparisonTest::newerVersion_data() {
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("newer");

    const auto row = [](const char* name, const QString& candidate, const QString& current, bool newer) {
        QTest::newRow(name) << candidate << current << newer;
    };
    row("numeric, not textual", "1.10", "1.9", true);
    row("older", "1.9", "1.10", false);
    row("equal", "1.4.2", "1.4.2", false);
    row("missing piece counts 0", "1.2", "1.2.0", false);
    row("extra zero piece", "1.2.0", "1.2", false);
    row("extra non-zero piece", "1.2.0.1", "1.2", true);
    row("first difference decides", "2.0", "1.99.99", true);
    row("suffix counts 0", "2.0-beta", "2.0", false);
    row("suffix in a later piece", "1.2.1-beta", "1.2.0", false);
    row("leading letter counts 0", "V2.0", "1.0", false);
    row("plus sign", "1.+3", "1.2", true);
    row("minus sign", "1.-1", "1.0", false);
    row("negative against missing", "1.0", "1.0.-1", true);
    row("sign alone counts 0", "1.-", "1.0", false);
    row("double sign counts 0", "1.--1", "1.0", false);
    row("empty candidate", "", "1.0", false);
    row("empty against empty", "", "", false);
    row("unknown running version", "0.0.1", "0.0.0", true);
    row("empty pieces dropped", "1..2", "1.1", true);
    row("leading and trailing dots", ".1.2.", "1.2", false);
    row("largest 64-bit value", "9223372036854775807", "9223372036854775806", true);
    row("beyond 64 bits counts 0", "9223372036854775808", "1", false);
    row("lowest 64-bit value", "-9223372036854775808", "-9223372036854775807", false);
    row("below 64 bits counts 0", "-9223372036854775809", "-1", true);
    row("white space counts 0", " 2.0", "1.0", false);
    row("non-ASCII digits count 0", QString(QChar(0x0662)) + QStringLiteral(".0"), "1.0", false);
    row("leading zeros", "1.010", "1.9", true);
}

void VersionComparisonTest::newerVersion() {
    QFETCH(QString, candidate);
    QFETCH(QString, current);
    QFETCH(bool, newer);
    QCOMPARE(isNewerVersion(candidate, current), newer);
}

void VersionComparisonTest::numbersOfAVersion_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QList<qint64>>("numbers");

    QTest::newRow("plain") << "1.4.2" << QList<qint64>{1, 4, 2};
    QTest::newRow("suffixes") << "1.2.1-beta" << QList<qint64>{1, 2, 0};
    QTest::newRow("signs") << "+3.-1" << QList<qint64>{3, -1};
    QTest::newRow("empty pieces") << "..1..2.." << QList<qint64>{1, 2};
    QTest::newRow("empty") << "" << QList<qint64>{};
    QTest::newRow("hexadecimal counts 0") << "0x10.1e3" << QList<qint64>{0, 0};
}

void VersionComparisonTest::numbersOfAVersion() {
    QFETCH(QString, version);
    QFETCH(QList<qint64>, numbers);
    QCOMPARE(versionNumbers(version), numbers);
}

QTEST_APPLESS_MAIN(VersionComparisonTest)
#include "tst_versioncomparison.moc"

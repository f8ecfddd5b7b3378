// scripts/release as a maintainer cuts a release: the archive users download holds the program stripped and
// sealed, and its debug information is kept beside the archive, never in it, in a symbols archive laid out as
// /usr/lib/debug/.build-id/ is, under the program's build id.
#include "support/ReleaseFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace cv::testing;

namespace {

// What a tool prints, run in `folder`; nothing when it fails.
std::optional<QByteArray> toolOutput(const QString& program, const QStringList& arguments,
                                     const QString& folder = {}) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

QString buildIdOf(const QString& file) {
    static const QRegularExpression buildId(QStringLiteral("Build ID: ([0-9a-f]+)"));
    return buildId
        .match(QString::fromLatin1(
            toolOutput(QStringLiteral("eu-readelf"), {QStringLiteral("-n"), file}).value_or("")))
        .captured(1);
}

QByteArray sectionsOf(const QString& file) {
    return toolOutput(QStringLiteral("eu-readelf"), {QStringLiteral("-S"), file}).value_or(QByteArray());
}

}  // namespace

class ReleaseArchiveTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void symbolsAreKeptBesideTheArchiveByBuildId() {
        QTemporaryDir work;
        const SigningKey key = makeSigningKey(work.filePath(QStringLiteral("key")));
        QVERIFY(!key.publicKey.isEmpty());
        const QString out = work.filePath(QStringLiteral("out"));
        QVERIFY(runTool(QStringLiteral(CINDERVAULT_RELEASE_SCRIPT),
                        {QStringLiteral("--key"), key.secretPath, QStringLiteral("--program"),
                         QStringLiteral(CINDERVAULT_UPDATE_TARGET), QStringLiteral("--version"),
                         QStringLiteral("9.1.0"), QStringLiteral("--out"), out}));
        const QString machine = QString::fromLatin1(
            toolOutput(QStringLiteral("uname"), {QStringLiteral("-m")}).value_or(QByteArray()).trimmed());
        const QString archive = QStringLiteral("Cindervault-9.1.0-linux-%1.tar.gz").arg(machine);
        const QString symbols = QStringLiteral("Cindervault-9.1.0-linux-%1-symbols.tar.gz").arg(machine);
        QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name),
                 (QStringList{symbols, archive, QStringLiteral("latest.json")}));
        const QJsonObject manifest =
            QJsonDocument::fromJson(contentsOf(out + QStringLiteral("/latest.json"))).object();
        QVERIFY(
            manifest.value(QStringLiteral("downloadUrl")).toString().endsWith(QLatin1Char('/') + archive));

        // What users download: the program stripped, linked to its debug file, the seal over it intact.
        const QString unpacked = work.filePath(QStringLiteral("unpacked"));
        QDir().mkpath(unpacked);
        QVERIFY(runTool(QStringLiteral("tar"), {QStringLiteral("-xzf"), out + QLatin1Char('/') + archive,
                                                QStringLiteral("-C"), unpacked}));
        const QString install = unpacked + QStringLiteral("/Cindervault");
        for (const QString& file : treeOf(install).keys()) {
            QVERIFY2(!file.endsWith(QStringLiteral(".debug")) && !file.contains(QStringLiteral("lib/debug")),
                     qPrintable(file));
        }
        const QString program = install + QStringLiteral("/bin/cindervault");
        const QByteArray sections = sectionsOf(program);
        QVERIFY2(sections.contains(".gnu_debuglink") && !sections.contains(".debug_info"),
                 sections.constData());
        QVERIFY(toolOutput(
            QStringLiteral("sha256sum"),
            {QStringLiteral("--check"), QStringLiteral("--quiet"), QStringLiteral("SEALED-FILES")}, install));
        QVERIFY(sectionsOf(QStringLiteral(CINDERVAULT_UPDATE_TARGET))
                    .contains(".debug_info"));  // the build's own

        // What the maintainer keeps: that program's debug file under its build id, and nothing else.
        const QString buildId = buildIdOf(program);
        QCOMPARE(buildId, buildIdOf(QStringLiteral(CINDERVAULT_UPDATE_TARGET)));
        const QString debugFile =
            QStringLiteral("usr/lib/debug/.build-id/%1/%2.debug").arg(buildId.left(2), buildId.mid(2));
        const QStringList listed =
            QString::fromUtf8(
                toolOutput(QStringLiteral("tar"), {QStringLiteral("-tzf"), out + QLatin1Char('/') + symbols})
                    .value_or(QByteArray()))
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                .filter(QRegularExpression(QStringLiteral("[^/]$")));
        QCOMPARE(listed, QStringList{debugFile});
        const QString kept = work.filePath(QStringLiteral("symbols"));
        QDir().mkpath(kept);
        QVERIFY(runTool(QStringLiteral("tar"), {QStringLiteral("-xzf"), out + QLatin1Char('/') + symbols,
                                                QStringLiteral("-C"), kept}));
        QVERIFY(sectionsOf(kept + QLatin1Char('/') + debugFile).contains(".debug_info"));
        QCOMPARE(buildIdOf(kept + QLatin1Char('/') + debugFile), buildId);
    }
};

QTEST_GUILESS_MAIN(ReleaseArchiveTest)
#include "tst_releasearchive.moc"

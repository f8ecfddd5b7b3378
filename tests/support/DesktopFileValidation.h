#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace cv::testing {

// Fails the calling test unless desktop-file-validate passes the desktop file at `path` without a word, not
// even a hint. Check with QTest::currentTestFailed() after it.
inline void validateDesktopFile(const QString& path) {
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    QVERIFY2(!validator.isEmpty(), "desktop-file-validate (desktop-file-utils) is not installed");
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(validator, {path});
    QVERIFY(process.waitForFinished(30000));
    const QByteArray output = process.readAll();
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, output.constData());
    QVERIFY2(output.trimmed().isEmpty(), output.constData());
}

}  // namespace cv::testing

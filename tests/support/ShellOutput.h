#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace cv::testing {

// What a shell command prints on standard output, trimmed; empty when it fails or takes over 10 s. It waits
// without running the event loop, so it suits quick commands (xdotool, xprop).
inline QString shellOutput(const QString& command) {
    QProcess shell;
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    shell.waitForFinished(10000);
    return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
}

}  // namespace cv::testing

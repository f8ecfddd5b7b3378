#include "update/UpdaterScript.h"

#include "update/UpdateWorkFolders.h"
#include "util/Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace cv {

namespace {

QString siblingPath(const QString& path, const QString& suffix) {
    const QFileInfo info(path);
    return info.path() + QStringLiteral("/.") + info.fileName() + suffix;
}

// Renames the install aside and the staged copy into its place in one process, so that stopping the script
// cannot fall between the two; a second rename that fails puts the old install back.
const char* const swapCommand =
    "/usr/bin/perl -e 'rename($ARGV[0], $ARGV[1]) or exit 1; "
    "rename($ARGV[2], $ARGV[0]) or rename($ARGV[1], $ARGV[0]);'";

}  // namespace

QString bashQuotedPath(const QString& path) {
    QString quoted;
    quoted.reserve(path.size() + 2);
    quoted += QLatin1Char('"');
    for (const QChar c : path) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"') || c == QLatin1Char('$') ||
            c == QLatin1Char('`')) {
            quoted += QLatin1Char('\\');
        }
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

QString stagedInstallPath(const QString& appPath) {
    return siblingPath(appPath, QStringLiteral(".update-new"));
}

QString asideInstallPath(const QString& appPath) {
    return siblingPath(appPath, QStringLiteral(".update-old"));
}

void removeLeftoverCopies(const QString& appPath) {
    for (const QString& copy : {stagedInstallPath(appPath), asideInstallPath(appPath)}) {
        const QFileInfo info(copy);
        if (UpdateWorkFolders::isLeftover(info)) {
            qCInfo(lcUpdate, "removing %s, left by an update that did not finish", qUtf8Printable(copy));
            QDir(copy).removeRecursively();
        }
    }
}

QString updaterScriptText(const UpdaterScriptValues& v) {
    const QString app = bashQuotedPath(v.appPath);
    const QString staged = bashQuotedPath(stagedInstallPath(v.appPath));
    const QString aside = bashQuotedPath(asideInstallPath(v.appPath));
    const QString program = bashQuotedPath(v.appPath + QStringLiteral("/bin/cindervault"));
    const QStringList lines = {
        QStringLiteral("#!/bin/bash"),
        QStringLiteral("# Wait for the current app to quit"),
        QStringLiteral("while kill -0 %1 2>/dev/null; do").arg(v.processId),
        QStringLiteral("    sleep 0.2"),
        QStringLiteral("done"),
        QStringLiteral("# Replace the app: copy it next to the old one, then swap the two"),
        QStringLiteral("rm -rf %1 %2").arg(staged, aside),
        QStringLiteral("if cp -R %1 %2; then").arg(bashQuotedPath(v.imageAppPath), staged),
        QStringLiteral("    %1 %2 %3 %4").arg(QLatin1String(swapCommand), app, aside, staged),
        QStringLiteral("fi"),
        QStringLiteral("rm -rf %1 %2").arg(staged, aside),
        QStringLiteral("# Unmount and clean up"),
        QStringLiteral("rm -rf %1").arg(bashQuotedPath(v.mountPoint)),
        QStringLiteral("rm -f %1").arg(bashQuotedPath(v.imagePath)),
        QStringLiteral("rm -f %1").arg(bashQuotedPath(v.scriptPath)),
        QStringLiteral("rm -rf %1").arg(bashQuotedPath(v.workFolder)),
        QStringLiteral("# Relaunch"),
        QStringLiteral("setsid -f %1 </dev/null >/dev/null 2>&1").arg(program),
    };
    return lines.join(QLatin1Char('\n'));
}

}  // namespace cv

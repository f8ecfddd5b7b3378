#pragma once

// Releases made at test time as the maintainers make them: a minisign key, an install folder staged and
// sealed by scripts/release, archives packed by tests/fixtures/release_archive.py. The test target defines
// CINDERVAULT_RELEASE_SCRIPT and CINDERVAULT_RELEASE_ARCHIVE_PY.

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QtDebug>

namespace cv::testing {

// Runs a tool to its end (30 s at most); true when it exits with 0, else its output goes to the log.
inline bool runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ended = process.waitForFinished(30000);
    if (!ended || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << program << arguments.join(QLatin1Char(' ')) << "failed:" << process.readAll();
        return false;
    }
    return true;
}

struct SigningKey {
    QString secretPath;
    QString publicKey;  // the base64 line
};

// A new minisign key pair without a password, in `folder`.
inline SigningKey makeSigningKey(const QString& folder) {
    QDir().mkpath(folder);
    const QString secret = folder + QStringLiteral("/key");
    const QString pub = folder + QStringLiteral("/key.pub");
    if (!runTool(QStringLiteral("minisign"),
                 {QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-f"), QStringLiteral("-p"), pub,
                  QStringLiteral("-s"), secret})) {
        return {};
    }
    QFile file(pub);
    file.open(QIODevice::ReadOnly);
    return {secret, QString::fromLatin1(file.readAll().trimmed().split('\n').last())};
}

// scripts/release's staging: `folder`/Cindervault with `program` as bin/cindervault, sealed with `key`.
inline bool stageInstall(const QString& folder, const SigningKey& key, const QString& program,
                         const QString& version) {
    return runTool(QStringLiteral(CINDERVAULT_RELEASE_SCRIPT),
                   {QStringLiteral("--stage-only"), folder, QStringLiteral("--key"), key.secretPath,
                    QStringLiteral("--program"), program, QStringLiteral("--version"), version});
}

// Packs `folder` as the archive's "Cindervault" (see release_archive.py for `extra`).
inline bool packArchive(const QString& archive, const QString& folder, const QStringList& extra = {}) {
    return runTool(QStringLiteral("/usr/bin/python3"),
                   QStringList{QStringLiteral(CINDERVAULT_RELEASE_ARCHIVE_PY), archive, folder} + extra);
}

inline QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(contents);
    }
}

// Every entry below `folder`: its relative path and the SHA-256 of its contents ("dir" for a folder,
// "link" for a link), to compare two trees.
inline QMap<QString, QByteArray> treeOf(const QString& folder) {
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QString path = QDir(folder).relativeFilePath(info.filePath());
        tree[path] =
            info.isSymLink() ? QByteArray("link")
            : info.isDir()
                ? QByteArray("dir")
                : QCryptographicHash::hash(contentsOf(info.filePath()), QCryptographicHash::Sha256).toHex();
    }
    return tree;
}

}  // namespace cv::testing

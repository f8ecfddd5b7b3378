#pragma once

#include "platform/ArchiveUnpacker.h"
#include "platform/ProcessStarter.h"
#include "platform/RunningInstall.h"
#include "platform/SealVerifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <sys/stat.h>

namespace cv::testing {

// The running install: a folder and a process id the test chooses.
class FakeRunningInstall final : public RunningInstall {
public:
    InstallLocation location;
    qint64 pid = 4242;

    InstallLocation locate() const override { return location; }
    qint64 processId() const override { return pid; }
};

// Unpacks by making the folder `madeFolder` (relative to the destination) with `versionLine` as its
// share/cindervault/VERSION (none when empty) and the folders `alsoMade`, or fails with `error`.
class FakeArchiveUnpacker final : public ArchiveUnpacker {
public:
    std::optional<QString> error;
    QString madeFolder = QStringLiteral("Cindervault");
    QByteArray versionLine = "2.0 (1)\n";
    QStringList alsoMade;

    std::optional<QString> unpack(const QString&, const QString& folder) const override {
        if (error) {
            return error;
        }
        const QDir destination(folder);
        destination.mkpath(madeFolder + QStringLiteral("/share/cindervault"));
        if (!versionLine.isEmpty()) {
            QFile version(destination.filePath(madeFolder + QStringLiteral("/share/cindervault/VERSION")));
            if (version.open(QIODevice::WriteOnly)) {
                version.write(versionLine);
            }
        }
        for (const QString& made : alsoMade) {
            destination.mkpath(made);
        }
        return std::nullopt;
    }
};

// A verdict and a signer the test chooses.
class FakeSealVerifier final : public SealVerifier {
public:
    bool trustedKey = true;
    SealVerdict verdict{true, QStringLiteral("KEY1"), {}};
    std::optional<QString> installedSigner = QStringLiteral("KEY1");

    bool hasTrustedKey() const override { return trustedKey; }
    SealVerdict verify(const QString&) const override { return verdict; }
    std::optional<QString> signerKeyId(const QString&) const override { return installedSigner; }
};

// Records what it was asked to start, with the mode and text of the script at that moment; fails with
// `error` when set. Called from the installer's thread.
class RecordingProcessStarter final : public ProcessStarter {
public:
    struct Start {
        QString program;
        QStringList arguments;
        unsigned scriptMode;  // st_mode's permission bits
        QByteArray scriptText;
    };

    std::optional<QString> error;

    std::optional<QString> startDetached(const QString& program,
                                         const QStringList& arguments) const override {
        QMutexLocker lock(&mutex_);
        QFile script(arguments.value(0));
        script.open(QIODevice::ReadOnly);
        struct stat status {};
        const unsigned mode = ::stat(QFile::encodeName(script.fileName()).constData(), &status) == 0
                                  ? unsigned(status.st_mode & 07777)
                                  : 0;
        starts_.append({program, arguments, mode, script.readAll()});
        return error;
    }

    QList<Start> starts() const {
        QMutexLocker lock(&mutex_);
        return starts_;
    }

private:
    mutable QMutex mutex_;
    mutable QList<Start> starts_;
};

}  // namespace cv::testing

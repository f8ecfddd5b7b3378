#pragma once

#include "support/FakeHttpDownload.h"
#include "support/FakeHttpFetch.h"
#include "support/FakeUpdateServices.h"
#include "support/UpdateCheckFixture.h"
#include "update/SelfUpdater.h"
#include "update/UpdateCheckService.h"

#include <QTemporaryDir>

#include <memory>

namespace cv::testing {

// The update check over a fake HTTP fetch and the self-updater over a fake download and install services,
// as the tray menu and the settings window drive them. The running version is 1.4.2. The updater downloads
// through `download`, or through `downloadThrough` when one is given.
struct UpdateStack {
    UpdateCheckFixture checkFixture;
    FakeHttpFetch fetch;
    std::unique_ptr<UpdateCheckService> check = checkFixture.service(
        fetch, QUrl(QStringLiteral("https://updates.example/apps/cindervault/latest.json")));
    QTemporaryDir temp;
    FakeHttpDownload download;
    FakeRunningInstall running;
    int quits = 0;
    std::unique_ptr<SelfUpdater> updater;

    explicit UpdateStack(HttpDownload* downloadThrough = nullptr) {
        running.location = {temp.filePath(QStringLiteral("opt/Cindervault")), {}};
        updater = std::make_unique<SelfUpdater>(
            downloadThrough ? *downloadThrough : download, running,
            std::make_shared<UpdateInstaller>(
                std::make_shared<FakeArchiveUnpacker>(), std::make_shared<FakeSealVerifier>(),
                std::make_shared<RecordingProcessStarter>(), temp.filePath(QStringLiteral("updates")),
                QStringLiteral("1.4.2")),
            [this] { ++quits; });
    }

    // Answers the last manifest request with a manifest of `version`.
    void answerManifest(const QString& version) {
        fetch.answerLast(HttpAnswer::response(200, manifestOf(version)));
    }
};

}  // namespace cv::testing

#pragma once

#include "platform/HttpDownload.h"

#include <QFile>
#include <QList>
#include <QPointer>

namespace cv::testing {

// Downloads that the test ends: it reports progress and the outcome through the last started one, and sees
// whether the updater dropped it.
class FakeHttpDownload final : public HttpDownload {
public:
    struct Started {
        QUrl url;
        QString folder;
        TransferLimits limits;
        Observer observer;
        bool alive = true;
    };

    std::unique_ptr<DownloadTask> start(const QUrl& url, const QString& folder, const TransferLimits& limits,
                                        Observer observer) override {
        started_.append(std::make_shared<Started>(Started{url, folder, limits, std::move(observer)}));
        return std::make_unique<Task>(started_.last());
    }

    qsizetype startedCount() const { return started_.size(); }
    const Started& last() const { return *started_.last(); }
    void progress(double fraction) { last().observer.progress(fraction); }
    void finish(const DownloadOutcome& outcome) { last().observer.finished(outcome); }
    // Delivers a file of the given contents in the download's folder, as a finished transfer would.
    void deliver(const QByteArray& contents) {
        const QString path = last().folder + QStringLiteral("/download-fake");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(contents);
        }
        file.close();
        finish({DownloadOutcome::Kind::Delivered, path, {}});
    }

private:
    class Task final : public DownloadTask {
    public:
        explicit Task(std::shared_ptr<Started> started) : started_(std::move(started)) {}
        ~Task() override { started_->alive = false; }

    private:
        std::shared_ptr<Started> started_;
    };

    QList<std::shared_ptr<Started>> started_;
};

}  // namespace cv::testing

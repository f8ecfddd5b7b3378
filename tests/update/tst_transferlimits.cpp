// The limits of a transfer over real HTTP on loopback, for both transports (the manifest's fetch and the
// archive's download): a server that says nothing, stops halfway, trickles a byte at a time, announces or
// sends more than allowed is cut off with that failure; what the download saved is gone.
#include "platform/qt/NetworkHttpDownload.h"
#include "platform/qt/NetworkHttpFetch.h"
#include "support/ArchiveServer.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace cv;
using namespace cv::testing;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(cv::TransferLimits)
Q_DECLARE_METATYPE(std::optional<cv::TransferFailure>)
Q_DECLARE_METATYPE(cv::testing::ArchiveServer::Ending)

namespace {

struct Ended {
    std::optional<TransferFailure> failure;  // none: it came whole
    QString error;
};

const QByteArray release(300'000, 'r');

Ended fetchOver(const QUrl& url, const TransferLimits& limits) {
    NetworkHttpFetch fetch;
    std::optional<HttpAnswer> answer;
    fetch.get(url, {}, limits, [&](const HttpAnswer& received) { answer = received; });
    if (!QTest::qWaitFor([&] { return answer.has_value(); }, 20'000)) {
        return {TransferFailure::Transport, QStringLiteral("no answer")};
    }
    if (!answer->transportError) {
        return {std::nullopt, {}};
    }
    return {answer->failure, *answer->transportError};
}

Ended downloadOver(const QUrl& url, const TransferLimits& limits, const QString& folder) {
    NetworkHttpDownload download;
    std::optional<DownloadOutcome> outcome;
    auto task = download.start(url, folder, limits,
                               {{}, [&](const DownloadOutcome& received) { outcome = received; }});
    if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 20'000)) {
        return {TransferFailure::Transport, QStringLiteral("no outcome")};
    }
    if (outcome->kind == DownloadOutcome::Kind::Delivered) {
        QFile::remove(outcome->file);
        return {std::nullopt, {}};
    }
    return {outcome->failure, outcome->error};
}

}  // namespace

class TransferLimitsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cutOffAtItsLimits_data() {
        QTest::addColumn<bool>("download");
        QTest::addColumn<ArchiveServer::Ending>("ending");
        QTest::addColumn<TransferLimits>("limits");
        QTest::addColumn<std::optional<TransferFailure>>("failure");
        const TransferLimits roomy{5s, 20s, 1'000'000};
        const TransferLimits quickStall{400ms, 20s, 1'000'000};
        const TransferLimits shortOverall{5s, 1s, 1'000'000};
        const TransferLimits small{5s, 20s, 100'000};
        for (const bool download : {false, true}) {
            const char* name = download ? "download" : "fetch";
            const auto row = [&](const char* what) -> QTestData& {
                return QTest::addRow("%s: %s", name, what);
            };
            row("whole") << download << ArchiveServer::Ending::Whole << roomy
                         << std::optional<TransferFailure>();
            row("silent") << download << ArchiveServer::Ending::Silent << quickStall
                          << std::optional(TransferFailure::Stalled);
            row("stops halfway") << download << ArchiveServer::Ending::HoldAfterHalf << quickStall
                                 << std::optional(TransferFailure::Stalled);
            row("a byte now and then") << download << ArchiveServer::Ending::Trickle << shortOverall
                                       << std::optional(TransferFailure::TimedOut);
            row("announced too large") << download << ArchiveServer::Ending::Whole << small
                                       << std::optional(TransferFailure::TooLarge);
            row("endless") << download << ArchiveServer::Ending::Endless << small
                           << std::optional(TransferFailure::TooLarge);
            row("dropped") << download << ArchiveServer::Ending::DropAfterHalf << roomy
                           << std::optional(TransferFailure::Transport);
        }
    }
    void cutOffAtItsLimits() {
        QFETCH(bool, download);
        QFETCH(ArchiveServer::Ending, ending);
        QFETCH(TransferLimits, limits);
        QFETCH(std::optional<TransferFailure>, failure);
        ArchiveServer server;
        server.serve(release, ending);
        const QUrl url = server.url(QStringLiteral("/r/Cindervault-2.0.tar.gz"));
        QTemporaryDir folder;
        const Ended ended = download ? downloadOver(url, limits, folder.path()) : fetchOver(url, limits);
        QVERIFY2(ended.failure == failure, qPrintable(ended.error));
        if (failure) {
            QVERIFY(!ended.error.isEmpty());
        }
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_GUILESS_MAIN(TransferLimitsTest)
#include "tst_transferlimits.moc"

#pragma once

#include "crashreport/ReportEvents.h"

#include <QList>
#include <QString>

#include <optional>

namespace cv::crashreport {

// The folder of crash records. Each run that reports crashes writes its facts there at start
// (<run>.run.json, holding its modules) and keeps that file locked while it lives; its crash handler writes
// <run>.crash. A run whose facts file is no longer locked has ended, and its record, if any, can be sent.
class CrashRecordFolder {
public:
    explicit CrashRecordFolder(QString folder);

    // Writes this run's facts and keeps them locked for the life of the process; the path of this run's
    // crash record, or nothing when the folder cannot be written.
    std::optional<QString> beginRun(const QString& runId, const RunFacts& facts);

    struct EndedRun {
        QString factsFile;   // empty when the facts are gone
        QString recordFile;  // empty when the run did not crash
    };
    // The runs of processes that have ended, other than this one.
    QList<EndedRun> endedRuns() const;

private:
    QString folder_;
};

}  // namespace cv::crashreport

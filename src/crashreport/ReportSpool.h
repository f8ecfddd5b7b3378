#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace cv::crashreport {

// The reports waiting to be sent, one file each in a folder of their own, kept until the service accepted
// them. Bounded: past the limits the oldest go first. The file names sort oldest first.
class ReportSpool {
public:
    struct Limits {
        int reports = 30;
        qint64 bytes = 4 * 1024 * 1024;
        qint64 reportBytes = 1024 * 1024;  // the service refuses larger events
    };

    explicit ReportSpool(QString folder, Limits limits);

    const QString& folder() const { return folder_; }
    // Writes the event (atomically); false when it could not be written or is larger than a report may be.
    bool store(const QJsonObject& event);
    // The waiting reports' file names, oldest first.
    QStringList pending() const;
    std::optional<QByteArray> read(const QString& name) const;
    void remove(const QString& name);

private:
    void keepWithinLimits();

    QString folder_;
    Limits limits_;
};

}  // namespace cv::crashreport

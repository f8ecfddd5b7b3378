#include "crashreport/ReportSpool.h"

#include "crashreport/ReportEvents.h"
#include "util/Logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace cv::crashreport {

namespace {

const QString suffix = QStringLiteral(".json");

}  // namespace

ReportSpool::ReportSpool(QString folder, Limits limits) : folder_(std::move(folder)), limits_(limits) {}

bool ReportSpool::store(const QJsonObject& event) {
    const QByteArray json = QJsonDocument(event).toJson(QJsonDocument::Compact);
    if (json.size() > limits_.reportBytes) {
        qCWarning(lcCrashReport, "report %s dropped: %lld bytes is more than the service takes",
                  qUtf8Printable(eventId(event)), qlonglong(json.size()));
        return false;
    }
    if (!QDir().mkpath(folder_)) {
        qCWarning(lcCrashReport, "cannot make the folder of waiting reports %s", qUtf8Printable(folder_));
        return false;
    }
    const QString name =
        QString::number(QDateTime::currentMSecsSinceEpoch()).rightJustified(16, QLatin1Char('0')) +
        QLatin1Char('-') + eventId(event) + suffix;
    QSaveFile file(folder_ + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit()) {
        qCWarning(lcCrashReport, "cannot write report %s: %s", qUtf8Printable(name),
                  qUtf8Printable(file.errorString()));
        return false;
    }
    keepWithinLimits();
    return true;
}

QStringList ReportSpool::pending() const {
    return QDir(folder_).entryList({QLatin1Char('*') + suffix}, QDir::Files, QDir::Name);
}

std::optional<QByteArray> ReportSpool::read(const QString& name) const {
    QFile file(folder_ + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

void ReportSpool::remove(const QString& name) {
    QFile::remove(folder_ + QLatin1Char('/') + name);
}

void ReportSpool::keepWithinLimits() {
    const QFileInfoList files =
        QDir(folder_).entryInfoList({QLatin1Char('*') + suffix}, QDir::Files, QDir::Name | QDir::Reversed);
    qint64 bytes = 0;
    int kept = 0;
    for (const QFileInfo& file : files) {  // newest first
        bytes += file.size();
        if (kept < limits_.reports && bytes <= limits_.bytes) {
            ++kept;
            continue;
        }
        qCWarning(lcCrashReport, "too many reports waiting: the oldest, %s, is dropped",
                  qUtf8Printable(file.fileName()));
        QFile::remove(file.filePath());
    }
}

}  // namespace cv::crashreport

#include "platform/linux/xdg/PreferenceFileState.h"

#include "platform/PreferenceValue.h"
#include "platform/linux/xdg/AsideFile.h"
#include "platform/linux/xdg/LeftoverSaveFiles.h"
#include "platform/linux/xdg/PreferenceLock.h"
#include "util/Logging.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <utility>

namespace cv {

namespace {

// Every writer holds the lock only while it reads, replaces and syncs one small file (about a millisecond
// here, see the store's tests, though far longer while the disk is busy), so a save tries for a few
// milliseconds; should the lock still be busy, the store tries again a moment later.
constexpr std::chrono::milliseconds lockWait{4};

}  // namespace

std::optional<QVariant> storablePreferenceValue(const QVariant& value) {
    const QVariant normalized = normalizedPreferenceValue(value);
    if (!normalized.isValid() || encodePreferenceValue(normalized).isUndefined()) {
        return std::nullopt;
    }
    return normalized;
}

QVariantMap appliedPreferenceChanges(QVariantMap values, const QList<PendingPreferenceChange>& changes) {
    for (const PendingPreferenceChange& pending : changes) {
        const QVariant result = pending.change(values.value(pending.key));
        if (const std::optional<QVariant> stored = storablePreferenceValue(result)) {
            values.insert(pending.key, *stored);
        } else if (result.isValid()) {
            qCDebug(lcPreferences, "change of %s ignored: the file cannot hold a %s",
                    qUtf8Printable(pending.key), result.typeName());
        }
    }
    return values;
}

void PreferenceFileState::open() {
    if (path_.isEmpty()) {
        return;
    }
    PreferenceLock lock(path_);
    const bool locked = QFileInfo(QFileInfo(path_).absolutePath()).isDir() && lock.tryLock(lockWait);
    if (locked) {
        removeLeftoverSaveFiles(path_);
    }
    refresh(locked);
}

void PreferenceFileState::refresh(bool mayRepair) {
    if (!refusal_ && fileStamp(path_) == seen_) {
        return;
    }
    PreferenceFileRead read = readPreferenceFile(path_);
    switch (read.outcome) {
        case PreferenceFileRead::Outcome::Missing:
            disk_ = {};
            seen_.reset();
            refusal_.reset();
            return;
        case PreferenceFileRead::Outcome::Read:
            disk_ = std::move(read.document);
            seen_ = read.stamp;
            refusal_.reset();
            return;
        case PreferenceFileRead::Outcome::Newer:
            // A downgrade keeps the user's settings: what this version understands is used, and the file
            // stays as the later version wrote it.
            disk_ = std::move(read.document);
            seen_ = read.stamp;
            refusal_ =
                QStringLiteral(
                    "the preferences file %1 belongs to a newer version of cindervault (format %2), so "
                    "this one does not write it")
                    .arg(path_)
                    .arg(disk_.format);
            return;
        case PreferenceFileRead::Outcome::Denied:
            // The user's file, not a broken one: never set aside nor replaced. The values last seen stay.
            refusal_ = QStringLiteral("the preferences file %1 may not be read (%2)").arg(path_, read.error);
            return;
        case PreferenceFileRead::Outcome::Malformed:
            if (mayRepair) {
                setAside(read.error);
            }
            return;
    }
}

void PreferenceFileState::setAside(const QString& reason) {
    const std::optional<QString> aside = moveAside(path_, QDateTime::currentDateTimeUtc());
    if (!aside) {
        refusal_ = QStringLiteral("the unreadable preferences file %1 (%2) could not be moved aside")
                       .arg(path_, reason);
        return;
    }
    notices_.append(
        QStringLiteral(
            "the preferences file %1 could not be read (%2); it was moved to %3 and defaults are used")
            .arg(path_, reason, *aside));
    disk_ = {};
    seen_.reset();
    refusal_.reset();
}

PreferenceSave PreferenceFileState::save(const QList<PendingPreferenceChange>& changes, const Write& write) {
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(folder)) {
        return {PreferenceSave::Outcome::Kept,
                QStringLiteral("the preferences folder %1 cannot be created").arg(folder)};
    }
    PreferenceLock lock(path_);
    if (!lock.tryLock(lockWait)) {
        if (lock.error() == QLockFile::LockFailedError) {
            return {PreferenceSave::Outcome::LockBusy,
                    QStringLiteral("the preferences file %1 is locked by another process").arg(path_)};
        }
        return {PreferenceSave::Outcome::Kept,
                QStringLiteral("the preferences folder %1 is not writable").arg(folder)};
    }
    removeLeftoverSaveFiles(path_);
    refresh(true);
    if (refusal_) {
        return {PreferenceSave::Outcome::Kept, *refusal_};
    }
    PreferenceDocument next = disk_;
    next.values = appliedPreferenceChanges(disk_.values, changes);
    const QByteArray bytes = encodePreferenceDocument(next);
    if (!decodePreferenceDocument(bytes)) {
        return {PreferenceSave::Outcome::Unreadable, {}};
    }
    const PreferenceFileWrite written = write(path_, bytes);
    if (!written.error.isEmpty()) {
        return {PreferenceSave::Outcome::Kept, written.error};
    }
    disk_ = std::move(next);
    seen_ = written.stamp;
    return {PreferenceSave::Outcome::Saved, {}};
}

}  // namespace cv

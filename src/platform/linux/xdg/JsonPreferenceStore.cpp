#include "platform/linux/xdg/JsonPreferenceStore.h"

#include "platform/PreferenceValue.h"
#include "platform/linux/xdg/AsideFile.h"
#include "platform/linux/xdg/FileWatch.h"
#include "platform/linux/xdg/LeftoverSaveFiles.h"
#include "platform/linux/xdg/PreferenceLock.h"
#include "util/Logging.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

namespace cv {

namespace {

// Every writer holds the lock only while it reads, replaces and syncs one small file (about a millisecond
// here, see the store's tests, though a sync can take far longer while the disk is busy). The store lives on
// the main thread, where a wait on another process must stay short, so it tries for a few milliseconds at
// most: too short to need BlockingCall's gate. Should the lock still be busy, the change stays in memory and
// is saved from the event loop a moment later, or, during a flush, every few milliseconds until the flush's
// end.
constexpr std::chrono::milliseconds lockWait{4};
constexpr std::chrono::milliseconds retryDelay{50};
constexpr std::chrono::milliseconds flushRetryDelay{10};

// The value as it would read back from the file, or none when the file cannot hold it.
std::optional<QVariant> storable(const QVariant& value) {
    const QVariant normalized = normalizedPreferenceValue(value);
    if (!normalized.isValid() || encodePreferenceValue(normalized).isUndefined()) {
        return std::nullopt;
    }
    return normalized;
}

QStringList changedKeys(const QVariantMap& before, const QVariantMap& after) {
    QStringList keys;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!samePreferenceValue(before.value(it.key()), it.value())) {
            keys.append(it.key());
        }
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key())) {
            keys.append(it.key());
        }
    }
    return keys;
}

}  // namespace

JsonPreferenceStore::JsonPreferenceStore() : JsonPreferenceStore(defaultPath()) {}

JsonPreferenceStore::JsonPreferenceStore(const QString& path, PreferenceSaver::Write write)
    : path_(path), saver_(std::move(write)) {
    connect(&saver_, &PreferenceSaver::written, this, &JsonPreferenceStore::written);
    retry_.setSingleShot(true);
    retry_.setInterval(retryDelay);
    connect(&retry_, &QTimer::timeout, this, &JsonPreferenceStore::saveAndShow);
    if (path_.isEmpty()) {
        return;
    }
    PreferenceLock lock(path_);
    const bool locked = QFileInfo(QFileInfo(path_).absolutePath()).isDir() && lock.tryLock(lockWait);
    if (locked) {
        removeLeftoverSaveFiles(path_);
    }
    readFile(locked);
    values_ = disk_.values;
}

JsonPreferenceStore::~JsonPreferenceStore() {
    save();
    while (saver_.busy()) {
        saver_.finish();  // whose end saves what came meanwhile
    }
    if (!pending_.isEmpty()) {
        qCWarning(lcPreferences, "%lld preference changes were not saved to %s", qlonglong(pending_.size()),
                  qUtf8Printable(path_));
    }
}

QString JsonPreferenceStore::defaultPath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty()) {
        return {};
    }
    return folder + QStringLiteral("/cindervault/preferences.json");
}

void JsonPreferenceStore::followChanges() {
    if (watch_ || path_.isEmpty()) {
        return;
    }
    watch_ = std::make_unique<FileWatch>(path_);
    connect(watch_.get(), &FileWatch::changed, this, [this] {
        if (saving_) {
            readAfterSave_ = true;  // our own replacement, most likely; the lock keeps others out meanwhile
            return;
        }
        readFile(false);
        save();  // what waited for a readable file or a writable folder
        const QStringList keys = show();
        if (!keys.isEmpty()) {
            qCDebug(lcPreferences, "seen in %s: %s", qUtf8Printable(path_), qUtf8Printable(keys.join(u' ')));
        }
    });
}

QVariant JsonPreferenceStore::value(const QString& key) const {
    return values_.value(key);
}

void JsonPreferenceStore::setValue(const QString& key, const QVariant& value) {
    const std::optional<QVariant> stored = storable(value);
    if (!stored) {
        qCWarning(lcPreferences, "%s not stored: the preferences file cannot hold a %s", qUtf8Printable(key),
                  value.typeName() ? value.typeName() : "missing value");
        return;
    }
    // A value set supersedes every earlier change of its key still waiting to be saved.
    pending_.removeIf([&key](const PendingChange& change) { return change.key == key; });
    apply({key, [value = *stored](const QVariant&) { return value; }});
}

void JsonPreferenceStore::updateValue(const QString& key, const Change& change) {
    apply({key, change});
}

qsizetype JsonPreferenceStore::unsavedChanges() const {
    return pending_.size() + (saving_ ? saving_->changes.size() : 0);
}

std::optional<QString> JsonPreferenceStore::unsavedReason() const {
    if (unsavedChanges() == 0) {
        return std::nullopt;
    }
    return problem_.isEmpty() ? QStringLiteral("they were not saved yet") : problem_;
}

void JsonPreferenceStore::flush(std::chrono::milliseconds within) {
    flushing_ = FlushWait{QDeadlineTimer(within), within};
    saveAndShow();
    if (flushing_ && !saving_) {
        qCInfo(lcPreferences, "%lld preference changes wait for the lock of %s; trying for up to %g s",
               qlonglong(pending_.size()), qUtf8Printable(path_), double(within.count()) / 1000);
    }
}

QStringList JsonPreferenceStore::takeNotices() {
    return std::exchange(notices_, {});
}

void JsonPreferenceStore::apply(const PendingChange& change) {
    pending_.append(change);
    saveAndShow();
}

void JsonPreferenceStore::saveAndShow() {
    const bool lockBusy = save();
    show();
    endFlushIfSettled(lockBusy);
}

void JsonPreferenceStore::endFlushIfSettled(bool lockBusy) {
    if (!flushing_ || saving_ || (lockBusy && !flushing_->until.hasExpired())) {
        return;
    }
    if (lockBusy) {
        const std::optional<qint64> holder = PreferenceLock(path_).holder();
        problem_ = QStringLiteral("the preferences file %1 stayed locked by another process%2 for %3 s")
                       .arg(path_, holder ? QStringLiteral(" (pid %1)").arg(*holder) : QString())
                       .arg(double(flushing_->within.count()) / 1000);
    }
    flushing_.reset();
    QMetaObject::invokeMethod(this, &JsonPreferenceStore::flushEnded, Qt::QueuedConnection);
}

void JsonPreferenceStore::readFile(bool mayRepair) {
    if (replaceable_ && fileStamp(path_) == seen_) {
        return;
    }
    PreferenceFileRead read = readPreferenceFile(path_);
    switch (read.outcome) {
        case PreferenceFileRead::Outcome::Missing:
            disk_ = {};
            seen_.reset();
            replaceable_ = true;
            return;
        case PreferenceFileRead::Outcome::Read:
            disk_ = std::move(read.document);
            seen_ = read.stamp;
            replaceable_ = true;
            return;
        case PreferenceFileRead::Outcome::Newer:
            // A downgrade keeps the user's settings: what this version understands is used, and the file
            // stays as the later version wrote it.
            disk_ = std::move(read.document);
            seen_ = read.stamp;
            replaceable_ = false;
            keepInMemory(QStringLiteral("the preferences file %1 belongs to a newer version of cindervault "
                                        "(format %2), so this one does not write it")
                             .arg(path_)
                             .arg(disk_.format));
            return;
        case PreferenceFileRead::Outcome::Denied:
            // The user's file, not a broken one: never set aside nor replaced. The values last seen stay.
            replaceable_ = false;
            keepInMemory(
                QStringLiteral("the preferences file %1 may not be read (%2)").arg(path_, read.error));
            return;
        case PreferenceFileRead::Outcome::Malformed:
            if (mayRepair) {
                setAside(read.error);
            }
            return;
    }
}

void JsonPreferenceStore::setAside(const QString& reason) {
    const std::optional<QString> aside = moveAside(path_, QDateTime::currentDateTimeUtc());
    if (aside) {
        const QString notice =
            QStringLiteral(
                "the preferences file %1 could not be read (%2); it was moved to %3 and defaults "
                "are used")
                .arg(path_, reason, *aside);
        qCWarning(lcPreferences).noquote() << notice;
        notices_.append(notice);
        disk_ = {};
        seen_.reset();
        replaceable_ = true;
        return;
    }
    replaceable_ = false;
    keepInMemory(QStringLiteral("the unreadable preferences file %1 (%2) could not be moved aside")
                     .arg(path_, reason));
}

bool JsonPreferenceStore::save() {
    if (pending_.isEmpty() || saving_) {
        return false;
    }
    if (path_.isEmpty()) {
        keepInMemory(QStringLiteral("no configuration folder is known"));
        return false;
    }
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(folder)) {
        keepInMemory(QStringLiteral("the preferences folder %1 cannot be created").arg(folder));
        return false;
    }
    auto lock = std::make_unique<PreferenceLock>(path_);
    if (!lock->tryLock(lockWait)) {
        if (lock->error() == QLockFile::LockFailedError) {
            qCDebug(lcPreferences, "preferences file busy; saving again shortly");
            problem_ = QStringLiteral("the preferences file %1 is locked by another process").arg(path_);
            retry_.start(flushing_ ? flushRetryDelay : retryDelay);
            return true;
        }
        keepInMemory(QStringLiteral("the preferences folder %1 is not writable").arg(folder));
        return false;
    }
    removeLeftoverSaveFiles(path_);
    readFile(true);
    if (replaceable_) {
        startWrite(std::move(lock));
    }
    return false;
}

void JsonPreferenceStore::startWrite(std::unique_ptr<PreferenceLock> lock) {
    PreferenceDocument next = disk_;
    next.values = appliedChanges(disk_.values, pending_);
    saving_ = Saving{std::exchange(pending_, {}), next};
    saver_.start(std::move(lock), path_, next);
}

void JsonPreferenceStore::written(const PreferenceFileWrite& outcome) {
    Saving done = std::move(*saving_);
    saving_.reset();
    const bool saved = outcome.error.isEmpty() && !outcome.unreadable;
    if (outcome.unreadable) {
        // Cannot happen for values that passed storable(); never write what would be set aside next time.
        qCWarning(lcPreferences, "Preference changes dropped: they make a file that does not read back");
    } else if (saved) {
        disk_ = std::move(done.next);
        seen_ = outcome.stamp;
        problem_.clear();
        lastWarning_.clear();
    } else {
        pending_ = done.changes + pending_;
        keepInMemory(outcome.error);
    }
    if (std::exchange(readAfterSave_, false)) {
        readFile(false);
    }
    if (saved) {
        saveAndShow();  // what came meanwhile
        return;
    }
    // Saving again at once would fail again: the next change tries.
    show();
    endFlushIfSettled(false);
}

QVariantMap JsonPreferenceStore::appliedChanges(QVariantMap values, const QList<PendingChange>& changes) {
    for (const PendingChange& pending : changes) {
        const QVariant result = pending.change(values.value(pending.key));
        if (const std::optional<QVariant> stored = storable(result)) {
            values.insert(pending.key, *stored);
        } else if (result.isValid()) {
            qCDebug(lcPreferences, "change of %s ignored: the file cannot hold a %s",
                    qUtf8Printable(pending.key), result.typeName());
        }
    }
    return values;
}

QStringList JsonPreferenceStore::show() {
    QVariantMap next = appliedChanges(saving_ ? saving_->next.values : disk_.values, pending_);
    const QStringList keys = changedKeys(values_, next);
    values_ = std::move(next);
    if (!keys.isEmpty()) {
        Q_EMIT changed(keys);
    }
    return keys;
}

void JsonPreferenceStore::keepInMemory(const QString& problem) {
    problem_ = problem;
    warnOnce(problem + QStringLiteral("; changes are kept for this session only"));
}

void JsonPreferenceStore::warnOnce(const QString& message) {
    if (message == lastWarning_) {
        return;
    }
    lastWarning_ = message;
    qCWarning(lcPreferences).noquote() << message;
}

}  // namespace cv

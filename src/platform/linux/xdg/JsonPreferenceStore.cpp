#include "platform/linux/xdg/JsonPreferenceStore.h"

#include "platform/PreferenceValue.h"
#include "platform/linux/xdg/FileWatch.h"
#include "platform/linux/xdg/PreferenceLock.h"
#include "util/Logging.h"

#include <QStandardPaths>

#include <utility>

namespace cv {

namespace {

// Should the lock be busy, the changes stay in memory and are saved a moment later, or, during a flush,
// every few milliseconds until the flush's end.
constexpr std::chrono::milliseconds retryDelay{50};
constexpr std::chrono::milliseconds flushRetryDelay{10};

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

JsonPreferenceStore::JsonPreferenceStore(const QString& path, PreferenceFileState::Write write)
    : path_(path), write_(std::move(write)), file_(path) {
    connect(&saver_, &PreferenceSaver::saved, this, &JsonPreferenceStore::saved);
    retry_.setSingleShot(true);
    retry_.setInterval(retryDelay);
    connect(&retry_, &QTimer::timeout, this, &JsonPreferenceStore::saveAndShow);
    file_.open();
    takeFileNews();
    values_ = fileValues_;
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
            readAfterSave_ = true;  // our own replacement, most likely; the saver holds the lock meanwhile
            return;
        }
        file_.refresh(false);
        takeFileNews();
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
    const std::optional<QVariant> stored = storablePreferenceValue(value);
    if (!stored) {
        qCWarning(lcPreferences, "%s not stored: the preferences file cannot hold a %s", qUtf8Printable(key),
                  value.typeName() ? value.typeName() : "missing value");
        return;
    }
    // A value set supersedes every earlier change of its key still waiting to be saved.
    pending_.removeIf([&key](const PendingPreferenceChange& change) { return change.key == key; });
    apply({key, [value = *stored](const QVariant&) { return value; }});
}

void JsonPreferenceStore::updateValue(const QString& key, const Change& change) {
    apply({key, change});
}

qsizetype JsonPreferenceStore::unsavedChanges() const {
    return pending_.size() + (saving_ ? saving_->size() : 0);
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
}

QStringList JsonPreferenceStore::takeNotices() {
    return std::exchange(notices_, {});
}

void JsonPreferenceStore::apply(const PendingPreferenceChange& change) {
    pending_.append(change);
    saveAndShow();
}

void JsonPreferenceStore::saveAndShow() {
    save();
    show();
    endFlushIfSettled(false);
}

void JsonPreferenceStore::save() {
    if (pending_.isEmpty() || saving_) {
        return;
    }
    if (path_.isEmpty()) {
        keepInMemory(QStringLiteral("no configuration folder is known"));
        return;
    }
    retry_.stop();
    saving_ = std::exchange(pending_, {});
    // Copies of their own for the saver's thread, which calls them while this one may too.
    const QList<PendingPreferenceChange> changes(saving_->cbegin(), saving_->cend());
    saver_.start([this, changes, write = write_] { return file_.save(changes, write); });
}

void JsonPreferenceStore::saved(const PreferenceSave& outcome) {
    const QList<PendingPreferenceChange> done = std::move(*saving_);
    saving_.reset();
    switch (outcome.outcome) {
        case PreferenceSave::Outcome::Saved:
            problem_.clear();
            lastWarning_.clear();
            break;
        case PreferenceSave::Outcome::LockBusy:
            pending_ = done + pending_;
            problem_ = outcome.problem;
            qCDebug(lcPreferences, "preferences file busy; saving again shortly");
            if (flushing_ && !std::exchange(flushing_->toldOfLock, true)) {
                qCInfo(lcPreferences,
                       "%lld preference changes wait for the lock of %s; trying for up to %g s",
                       qlonglong(pending_.size()), qUtf8Printable(path_),
                       double(flushing_->within.count()) / 1000);
            }
            retry_.start(flushing_ ? flushRetryDelay : retryDelay);
            break;
        case PreferenceSave::Outcome::Kept:
            // Saving again at once would fail again: the next change, or a flush, tries.
            pending_ = done + pending_;
            keepInMemory(outcome.problem);
            break;
        case PreferenceSave::Outcome::Unreadable:
            // Cannot happen for values that pass storablePreferenceValue(); never write what would be set
            // aside next time.
            qCWarning(lcPreferences, "Preference changes dropped: they make a file that does not read back");
            break;
    }
    takeFileNews();
    if (std::exchange(readAfterSave_, false)) {
        file_.refresh(false);
        takeFileNews();
    }
    if (outcome.outcome == PreferenceSave::Outcome::Saved) {
        save();  // what came meanwhile
    }
    show();
    endFlushIfSettled(outcome.outcome == PreferenceSave::Outcome::LockBusy);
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

void JsonPreferenceStore::takeFileNews() {
    fileValues_ = file_.values();
    for (const QString& notice : file_.takeNotices()) {
        qCWarning(lcPreferences).noquote() << notice;
        notices_.append(notice);
    }
    if (const std::optional<QString> refusal = file_.refusal()) {
        keepInMemory(*refusal);
    }
}

QStringList JsonPreferenceStore::show() {
    QVariantMap next = appliedPreferenceChanges(fileValues_, saving_ ? *saving_ + pending_ : pending_);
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

#pragma once

#include "platform/PreferenceStore.h"
#include "platform/linux/xdg/PreferenceFile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace cv {

// A change of one key waiting to be saved.
struct PendingPreferenceChange {
    QString key;
    PreferenceStore::Change change;
};

// The value as it would read back from the file, or none when the file cannot hold it.
std::optional<QVariant> storablePreferenceValue(const QVariant& value);

// `values` with each change applied in order; a result the file cannot hold leaves its key as it was.
QVariantMap appliedPreferenceChanges(QVariantMap values, const QList<PendingPreferenceChange>& changes);

// What one save of the preference file came to.
struct PreferenceSave {
    enum class Outcome {
        Saved,       // the changes are in the file
        LockBusy,    // another writer holds the lock: try again shortly
        Kept,        // cannot be saved now (see problem): kept in memory for a later save
        Unreadable,  // the changes make a document that would not read back: dropped, nothing written
    };
    Outcome outcome = Outcome::Kept;
    QString problem;  // for LockBusy and Kept
};

// What a store knows of its preference file: the document it last read or wrote, and which version of the
// file that was. Used by one thread at a time: the store's, or the saver's thread while a save is under way.
class PreferenceFileState {
public:
    using Write = std::function<PreferenceFileWrite(const QString& path, const QByteArray& bytes)>;

    explicit PreferenceFileState(const QString& path) : path_(path) {}

    // Reads the file at construction, under the lock when it can be had at once (then it may also clean up
    // and set aside, as a save does).
    void open();
    // Brings the file's values in when the file is not the version seen last. A file that is not a
    // preference file is set aside only when `mayRepair` (with the lock held).
    void refresh(bool mayRepair);
    // Takes the lock, reads the file again if another writer replaced it, applies `changes` to what it holds
    // and replaces it with `write`. Waits for the disk: never on the main thread.
    PreferenceSave save(const QList<PendingPreferenceChange>& changes, const Write& write);

    const QVariantMap& values() const { return disk_.values; }
    // Why the file cannot be written now (read, not replaced): a newer version's, unreadable, left in place.
    std::optional<QString> refusal() const { return refusal_; }
    // What the owner should tell a user who sees no log, each once, oldest first (see JsonPreferenceStore).
    QStringList takeNotices() { return std::exchange(notices_, {}); }

private:
    void setAside(const QString& reason);

    QString path_;
    PreferenceDocument disk_;         // what the file held when last read or written
    std::optional<FileStamp> seen_;   // the version of the file disk_ came from
    std::optional<QString> refusal_;  // set while the file may not be replaced: keep off it
    QStringList notices_;
};

}  // namespace cv

#pragma once

#include "platform/PreferenceStore.h"
#include "platform/linux/xdg/PreferenceFile.h"
#include "platform/linux/xdg/PreferenceSaver.h"

#include <QDeadlineTimer>
#include <QList>
#include <QTimer>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>

namespace cv {

class FileWatch;
class PreferenceLock;

// The user's preferences as a typed JSON file (see PreferenceJson.h), by default
// $XDG_CONFIG_HOME/cindervault/preferences.json, shared by every process of ours. A write takes the file's
// lock, reads the file again when another process replaced it, applies the change to what is there and
// replaces the file atomically, private to the user (mode 0600). A change is the store's value at once; the
// file is replaced on a thread of the store's own, so a slow disk delays nothing here, and changes made
// meanwhile are saved by the next write once it is done. A change that cannot be saved yet (the lock is busy,
// the folder is read-only, the file may not be read) stays in memory, applied over what the file holds, and
// is saved by a later write. A file that is not a preference file is renamed aside (never
// deleted); one that may not be read is left alone, and so is a later version's file, which is read but never
// written. Main thread only: it waits for the lock a few milliseconds at a time, never longer.
class JsonPreferenceStore : public PreferenceStore {
    Q_OBJECT

public:
    JsonPreferenceStore();
    // `write` replaces the file (the default on every path but a test's).
    explicit JsonPreferenceStore(const QString& path, PreferenceSaver::Write write = writePreferenceFile);
    // Saves what is held in memory, waiting for the disk: for a store whose process ends.
    ~JsonPreferenceStore() override;

    // Empty when the system names no configuration folder.
    static QString defaultPath();

    QString path() const { return path_; }

    // From now on, reads the file again whenever another process changes it and signals the keys that
    // changed (through the event loop). Without it the file is read at construction and at each write.
    void followChanges();

    QVariant value(const QString& key) const override;
    // Ignores a value that is not a preference type or that the file cannot hold, before anything is written.
    void setValue(const QString& key, const QVariant& value) override;
    void updateValue(const QString& key, const Change& change) override;

    // How many changes are held in memory or being written, not yet in the file.
    qsizetype unsavedChanges() const;
    // Why the changes held in memory are not in the file, as a clause ("the preferences folder … is not
    // writable"); none when every change is saved.
    std::optional<QString> unsavedReason() const;

    // For a process about to end: saves what is held in memory, trying again every few milliseconds while the
    // lock is busy, for at most `within` (a write under way is waited for however long it takes); emits
    // flushEnded() from the event loop once every change is saved or cannot be (see unsavedReason()). The
    // event loop runs meanwhile: the thread never waits long.
    void flush(std::chrono::milliseconds within);

    // What its owner should tell a user who sees no log, each once, oldest first: a file set aside as
    // unreadable, where it went and that the defaults are used ("the preferences file … could not be read
    // (…); it was moved to … and defaults are used").
    QStringList takeNotices();

Q_SIGNALS:
    void flushEnded();

private:
    struct PendingChange {
        QString key;
        Change change;
    };
    // A replacement of the file under way.
    struct Saving {
        QList<PendingChange> changes;  // in it, in order
        PreferenceDocument next;       // what it holds
    };

    void apply(const PendingChange& change);
    // Brings the file's values in when the file is not the version seen last. A file that is not a
    // preference file is set aside only when `mayRepair` (with the lock held).
    void readFile(bool mayRepair);
    void setAside(const QString& reason);
    // Starts saving the pending changes under the lock; what cannot be saved stays pending. True when the
    // lock was busy, so that a save is scheduled. Nothing while a save is under way: its end saves what came
    // since.
    bool save();
    // save() and show(), and the end of a flush once the save is settled.
    void saveAndShow();
    void endFlushIfSettled(bool lockBusy);
    void startWrite(std::unique_ptr<PreferenceLock> lock);
    void written(const PreferenceFileWrite& outcome);
    static QVariantMap appliedChanges(QVariantMap values, const QList<PendingChange>& changes);
    // Makes values_ what the file and the pending changes say, and signals (and answers) the keys that
    // changed.
    QStringList show();
    // What keeps the changes in memory: remembered for unsavedReason(), warned of once.
    void keepInMemory(const QString& problem);
    // A warning once per problem, not once per write; a successful save starts over.
    void warnOnce(const QString& message);

    QString path_;
    PreferenceDocument disk_;        // what the file held when last read or written
    std::optional<FileStamp> seen_;  // the version of the file disk_ came from
    bool replaceable_ = true;        // off while the file may not be read, nor set aside: keep off it
    QList<PendingChange> pending_;   // changes not yet in the file nor being written, in order
    std::optional<Saving> saving_;
    bool readAfterSave_ = false;  // another writer's change seen while saving_: read once it is done
    QVariantMap values_;          // disk_ with saving_ and pending_ applied: what the program sees
    QString problem_;             // why pending_ is not in the file
    QString lastWarning_;
    QStringList notices_;
    QTimer retry_;
    struct FlushWait {
        QDeadlineTimer until;
        std::chrono::milliseconds within;
    };
    std::optional<FlushWait> flushing_;
    std::unique_ptr<FileWatch> watch_;
    PreferenceSaver saver_;
};

}  // namespace cv

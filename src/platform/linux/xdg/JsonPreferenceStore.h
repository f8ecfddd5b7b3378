#pragma once

#include "platform/PreferenceStore.h"
#include "platform/linux/xdg/PreferenceFileState.h"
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

// The user's preferences as a typed JSON file (see PreferenceJson.h), by default
// $XDG_CONFIG_HOME/cindervault/preferences.json, shared by every process of ours. A save takes the file's
// lock, reads the file again when another process replaced it, applies the changes to what is there and
// replaces the file atomically, private to the user (mode 0600). A change is the store's value at once; it is
// saved on a thread of the store's own, so a busy disk delays nothing here, and changes made meanwhile are
// saved by the next save once it is done. A change that cannot be saved yet (the lock is busy, the folder is
// read-only, the file may not be read) stays in memory, applied over what the file holds, and is saved by a
// later save. A file that is not a preference file is renamed aside (never deleted); one that may not be read
// is left alone, and so is a later version's file, which is read but never written. Main thread only; the
// file is read there at construction and when another process changed it.
class JsonPreferenceStore : public PreferenceStore {
    Q_OBJECT

public:
    JsonPreferenceStore();
    // `write` replaces the file (the default on every path but a test's).
    explicit JsonPreferenceStore(const QString& path, PreferenceFileState::Write write = writePreferenceFile);
    // Saves what is held in memory, waiting for the disk: for a store whose process ends.
    ~JsonPreferenceStore() override;

    // Empty when the system names no configuration folder.
    static QString defaultPath();

    QString path() const { return path_; }

    // From now on, reads the file again whenever another process changes it and signals the keys that
    // changed (through the event loop). Without it the file is read at construction and at each save.
    void followChanges();

    QVariant value(const QString& key) const override;
    // Ignores a value that is not a preference type or that the file cannot hold, before anything is written.
    void setValue(const QString& key, const QVariant& value) override;
    void updateValue(const QString& key, const Change& change) override;

    // How many changes are held in memory or being saved, not yet in the file.
    qsizetype unsavedChanges() const;
    // Why the changes held in memory are not in the file, as a clause ("the preferences folder … is not
    // writable"); none when every change is saved.
    std::optional<QString> unsavedReason() const;

    // For a process about to end: saves what is held in memory, trying again every few milliseconds while the
    // lock is busy, for at most `within` (a save under way is waited for however long it takes); emits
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
    void apply(const PendingPreferenceChange& change);
    // Starts saving the pending changes; nothing while a save is under way (its end saves what came since).
    void save();
    void saved(const PreferenceSave& outcome);
    // save() and show(), and the end of a flush once the save is settled.
    void saveAndShow();
    void endFlushIfSettled(bool lockBusy);
    // What the file's reading or saving left: its values, notices, and a file that may not be replaced.
    void takeFileNews();
    // Makes values_ what the file and the unsaved changes say, and signals (and answers) the keys that
    // changed.
    QStringList show();
    // What keeps the changes in memory: remembered for unsavedReason(), warned of once.
    void keepInMemory(const QString& problem);
    // A warning once per problem, not once per save; a successful save starts over.
    void warnOnce(const QString& message);

    QString path_;
    PreferenceFileState::Write write_;
    PreferenceFileState file_;                              // the saver's while saving_, else this thread's
    QVariantMap fileValues_;                                // file_'s values as this thread last saw them
    QList<PendingPreferenceChange> pending_;                // not yet in the file nor being saved, in order
    std::optional<QList<PendingPreferenceChange>> saving_;  // being saved, in order
    bool readAfterSave_ = false;  // another writer's change seen while saving_: read once it is done
    QVariantMap values_;          // fileValues_ with saving_ and pending_ applied: what the program sees
    QString problem_;             // why pending_ is not in the file
    QString lastWarning_;
    QStringList notices_;
    QTimer retry_;
    struct FlushWait {
        QDeadlineTimer until;
        std::chrono::milliseconds within;
        bool toldOfLock = false;
    };
    std::optional<FlushWait> flushing_;
    std::unique_ptr<FileWatch> watch_;
    PreferenceSaver saver_;
};

}  // namespace cv

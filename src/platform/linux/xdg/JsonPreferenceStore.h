#pragma once

#include "platform/PreferenceStore.h"
#include "platform/linux/xdg/PreferenceFile.h"

#include <QList>
#include <QTimer>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace cv {

class FileWatch;

// The user's preferences as a typed JSON file (see PreferenceJson.h), by default
// $XDG_CONFIG_HOME/cindervault/preferences.json, shared by every process of ours. A write takes the file's
// lock, reads the file again when another process replaced it, applies the change to what is there and
// replaces the file atomically, private to the user (mode 0600). A change that cannot be saved yet (the lock
// is busy, the folder is read-only, the file may not be read) stays in memory, applied over what the file
// holds, and is saved by a later write. A file that is not a preference file is renamed aside (never
// deleted); one that may not be read is left alone. Main thread only.
class JsonPreferenceStore : public PreferenceStore {
    Q_OBJECT

public:
    JsonPreferenceStore();
    explicit JsonPreferenceStore(const QString& path);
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

    // How many changes are held in memory, not yet in the file.
    qsizetype unsavedChanges() const { return pending_.size(); }

private:
    struct PendingChange {
        QString key;
        Change change;
    };

    void apply(const PendingChange& change);
    // Brings the file's values in when the file is not the version seen last. A file that is not a
    // preference file is set aside only when `mayRepair` (with the lock held).
    void readFile(bool mayRepair);
    void setAside(const QString& reason);
    // Saves the pending changes under the lock; what cannot be saved stays pending.
    void save();
    bool writeFile();
    QVariantMap appliedChanges(QVariantMap values) const;
    // Makes values_ what the file and the pending changes say, and signals (and answers) the keys that
    // changed.
    QStringList show();
    // A warning once per problem, not once per write; a successful save starts over.
    void warnOnce(const QString& message);

    QString path_;
    PreferenceDocument disk_;        // what the file held when last read or written
    std::optional<FileStamp> seen_;  // the version of the file disk_ came from
    bool replaceable_ = true;        // off while the file may not be read, nor set aside: keep off it
    QList<PendingChange> pending_;   // changes not yet in the file, in order
    QVariantMap values_;             // disk_ with pending_ applied: what the program sees
    QString lastWarning_;
    QTimer retry_;
    std::unique_ptr<FileWatch> watch_;
};

}  // namespace cv

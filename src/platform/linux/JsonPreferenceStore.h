#pragma once

#include "platform/PreferenceStore.h"

#include <QVariantMap>

namespace cv {

// The user's preferences as a typed JSON file (see PreferenceJson.h), by default
// $XDG_CONFIG_HOME/cindervault/preferences.json. The file is read once, at construction; every accepted write
// replaces it atomically, private to the user (mode 0600). A file that cannot be read or understood is
// renamed aside (never deleted) and the store starts empty. Main thread only.
class JsonPreferenceStore : public PreferenceStore {
public:
    JsonPreferenceStore();
    explicit JsonPreferenceStore(const QString& path);

    // Empty when the system names no configuration folder.
    static QString defaultPath();

    QString path() const { return path_; }

    QVariant value(const QString& key) const override;
    // Ignores a value that is not a preference type or that the file cannot hold. A failed file write leaves
    // the new value in memory for this session.
    void setValue(const QString& key, const QVariant& value) override;

private:
    void load();
    void setAsideUnreadableFile();
    void save() const;

    QString path_;
    QVariantMap values_;
    // Off when there is no file to write or an unreadable one could not be moved aside: writing then would
    // replace what the user had.
    bool writable_ = true;
};

}  // namespace cv

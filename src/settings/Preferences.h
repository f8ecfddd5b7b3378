#pragma once

#include "platform/PreferenceStore.h"

#include <QAnyStringView>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace cv {

// Typed reads and writes over the preference store. No defaults are registered: an absent key stays absent,
// and every read of a value of another type answers as if the key were absent. Main thread only.
class Preferences {
public:
    explicit Preferences(PreferenceStore& store) : store_(store) {}

    // Generic typed reads, with the answer for an absent key or a value of another type.
    bool readBool(QAnyStringView key) const;                              // false
    qint64 readInteger(QAnyStringView key) const;                         // 0
    std::optional<QString> readString(QAnyStringView key) const;          // none
    std::optional<QDateTime> readDate(QAnyStringView key) const;          // none
    std::optional<QVariantMap> readDictionary(QAnyStringView key) const;  // none
    QVariant readObject(QAnyStringView key) const;                        // invalid when absent
    bool contains(QAnyStringView key) const { return readObject(key).isValid(); }

    void writeBool(QAnyStringView key, bool value);
    void writeInteger(QAnyStringView key, qint64 value);
    void writeObject(QAnyStringView key, const QVariant& value);
    // Replaces the key's value with change(current value) in one step against other processes' writes.
    void updateObject(QAnyStringView key, const PreferenceStore::Change& change);

    // Calls `handler` with the keys whose values changed, in this process or another, until the connection
    // is broken.
    QMetaObject::Connection onChange(const std::function<void(const QStringList& keys)>& handler);

    // The keys with a default of their own.
    bool hasLaunchedBefore() const;
    bool hideMenuBarIcon() const;
    bool launchAtLogin() const;
    QString appearance() const;  // "system" when absent
    bool analyticsEnabled() const;
    bool autoUpdateCheck() const;  // only a stored Boolean false turns it off
    std::optional<QDateTime> lastUpdateCheckDate() const;

private:
    PreferenceStore& store_;
};

}  // namespace cv

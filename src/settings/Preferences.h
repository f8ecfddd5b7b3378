#pragma once

#include "platform/PreferenceStore.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace cv {

// Typed reads and writes over the preference store. No defaults are registered: an absent key stays absent,
// and every read of a value of another type answers as if the key were absent. Main thread only.
class Preferences {
public:
    explicit Preferences(PreferenceStore& store) : store_(store) {}

    // Generic typed reads, with the answer for an absent key or a value of another type.
    bool readBool(const QString& key) const;                          // false
    qint64 readInteger(const QString& key) const;                     // 0
    std::optional<QString> readString(const QString& key) const;      // none
    std::optional<QDateTime> readDate(const QString& key) const;      // none
    std::optional<QVariantMap> readDictionary(const QString& key) const;  // none
    QVariant readObject(const QString& key) const;                    // invalid when absent
    bool contains(const QString& key) const { return readObject(key).isValid(); }

    void writeBool(const QString& key, bool value);
    void writeInteger(const QString& key, qint64 value);
    void writeObject(const QString& key, const QVariant& value);

    // The keys with a default of their own.
    bool hasLaunchedBefore() const;
    bool hideMenuBarIcon() const;
    bool launchAtLogin() const;
    QString appearance() const;          // "system" when absent
    bool analyticsEnabled() const;
    bool autoUpdateCheck() const;        // only a stored Boolean false turns it off
    std::optional<QDateTime> lastUpdateCheckDate() const;

private:
    PreferenceStore& store_;
};

}  // namespace cv
